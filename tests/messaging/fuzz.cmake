# The parser under AddressSanitizer: the fuzz test, and the session's stream
# tests, with the TCP transport's sources compiled with the sanitizer, so that
# any read or write outside a buffer fails the run.
set(mp_transport_sources)
foreach(f tcptskinfo taskformdata qamdebugreport imgsendreport pacedwriter sciexecobjsend sciexecobjrecv logratelimiter
          session cqtcpsocket cqtcpserver tcpreactor tcpclireactor tcpservreactor)
  list(APPEND mp_transport_sources ${PROJECT_SOURCE_DIR}/messaging/${f}.cpp ${PROJECT_SOURCE_DIR}/messaging/${f}.h)
endforeach()
foreach(t tst_framingfuzz tst_session)
  mp_add_test(${t}_asan SOURCES ${t}.cpp ${mp_transport_sources} LIBS Qt5::Core Qt5::Network ${OpenCV_LIBS})
  target_include_directories(${t}_asan PRIVATE ${PROJECT_SOURCE_DIR}/messaging)
  target_compile_options(${t}_asan PRIVATE -fsanitize=address -fno-omit-frame-pointer)
  target_link_options(${t}_asan PRIVATE -fsanitize=address)
  set_property(TEST ${t}_asan APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endforeach()
