mp_add_test(tst_acamwire SOURCES tst_acamwire.cpp LIBS messaging)
mp_add_test(tst_acamdiscovery SOURCES tst_acamdiscovery.cpp ${PROJECT_SOURCE_DIR}/tests/support/netnslab.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/netnslab.h LIBS messaging Qt5::Network TIMEOUT 180)

# The parsers again with the whole messaging library compiled under
# AddressSanitizer: a datagram that makes them read or write outside a record
# or the received bytes fails the run.
mp_add_sanitized_test(tst_acamwire_asan SOURCES tst_acamwire.cpp OBJECTS messaging SANITIZE address,undefined)
