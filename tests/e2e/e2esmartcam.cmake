mp_add_test(tst_e2esmartcam SOURCES tst_e2esmartcam.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h ${PROJECT_SOURCE_DIR}/tests/support/netnslab.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/netnslab.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 600)
target_compile_definitions(tst_e2esmartcam PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>"
  SMARTCAM_SIM_PROGRAM="$<TARGET_FILE:smartcam-sim>")
add_dependencies(tst_e2esmartcam mouldpanel mkworkdir mouldsetup smartcam-sim)
