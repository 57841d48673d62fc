mp_add_test(tst_acamwire SOURCES tst_acamwire.cpp LIBS messaging)
mp_add_test(tst_acamdiscovery SOURCES tst_acamdiscovery.cpp ${PROJECT_SOURCE_DIR}/tests/cameras/netnslab.cpp
            ${PROJECT_SOURCE_DIR}/tests/cameras/netnslab.h LIBS messaging Qt5::Network TIMEOUT 180)
target_include_directories(tst_acamdiscovery PRIVATE ${PROJECT_SOURCE_DIR}/tests/cameras)

# The parsers again with the whole messaging library compiled under
# AddressSanitizer: a datagram that makes them read or write outside a record
# or the received bytes fails the run.
file(GLOB mp_messaging_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/messaging/*.cpp ${PROJECT_SOURCE_DIR}/messaging/*.h)
mp_add_test(tst_acamwire_asan SOURCES tst_acamwire.cpp ${mp_messaging_sources}
            LIBS core Qt5::Network Qt5::Concurrent ${OpenCV_LIBS})
target_include_directories(tst_acamwire_asan PRIVATE ${PROJECT_SOURCE_DIR}/messaging)
target_compile_options(tst_acamwire_asan PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
target_link_options(tst_acamwire_asan PRIVATE -fsanitize=address,undefined)
set_property(TEST tst_acamwire_asan APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
             "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
