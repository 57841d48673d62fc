# The parser under AddressSanitizer (and the undefined-behaviour checks): the
# fuzz test, and the session's stream tests, with the messaging library
# compiled with the sanitizers, so that any read or write outside a buffer
# fails the run.
foreach(t tst_framingfuzz tst_session)
  mp_add_sanitized_test(${t}_asan SOURCES ${t}.cpp OBJECTS messaging SANITIZE address,undefined)
endforeach()
