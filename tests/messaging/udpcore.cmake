mp_add_test(tst_udpcore SOURCES tst_udpcore.cpp ${PROJECT_SOURCE_DIR}/tests/support/netnslab.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/netnslab.h LIBS messaging Qt5::Network TIMEOUT 120)
