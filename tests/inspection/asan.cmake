# The conversion and geometry tests again, with the whole inspection library
# compiled under AddressSanitizer, so that any read or write outside a frame,
# plane or mask buffer fails the run.
file(GLOB mp_inspection_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/inspection/*.cpp)
foreach(t tst_conversions tst_geometry)
  mp_add_test(${t}_asan SOURCES ${t}.cpp ${mp_inspection_sources}
              LIBS core ${OpenCV_LIBS} PkgConfig::FFMPEG Qt5::Widgets Qt5::Sql)
  target_include_directories(${t}_asan PRIVATE ${PROJECT_SOURCE_DIR}/inspection)
  target_compile_options(${t}_asan PRIVATE -fsanitize=address -fno-omit-frame-pointer)
  target_link_options(${t}_asan PRIVATE -fsanitize=address)
  set_property(TEST ${t}_asan APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endforeach()
