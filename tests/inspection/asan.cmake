# The conversion and geometry tests again, with the whole inspection library
# compiled under AddressSanitizer, so that any read or write outside a frame,
# plane or mask buffer fails the run.
foreach(t tst_conversions tst_geometry)
  mp_add_sanitized_test(${t}_asan SOURCES ${t}.cpp OBJECTS inspection SANITIZE address)
endforeach()
