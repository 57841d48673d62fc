mp_add_test(tst_smartcamdiscovery SOURCES tst_smartcamdiscovery.cpp ${PROJECT_SOURCE_DIR}/tests/support/netnslab.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/netnslab.h LIBS cameras Qt5::Network TIMEOUT 180)
target_compile_definitions(tst_smartcamdiscovery PRIVATE SMARTCAM_SIM_PROGRAM="$<TARGET_FILE:smartcam-sim>")
add_dependencies(tst_smartcamdiscovery smartcam-sim)
