mp_add_test(tst_udpcore SOURCES tst_udpcore.cpp ${PROJECT_SOURCE_DIR}/tests/cameras/netnslab.cpp
            ${PROJECT_SOURCE_DIR}/tests/cameras/netnslab.h LIBS messaging Qt5::Network TIMEOUT 120)
target_include_directories(tst_udpcore PRIVATE ${PROJECT_SOURCE_DIR}/tests/cameras)
