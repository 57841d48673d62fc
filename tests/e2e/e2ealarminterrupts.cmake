mp_add_test(tst_e2ealarminterrupts SOURCES tst_e2ealarminterrupts.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h
  ${PROJECT_SOURCE_DIR}/tests/support/alarmstart.h LIBS setup mainwindow ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 600)
target_compile_definitions(tst_e2ealarminterrupts PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2ealarminterrupts mkworkdir mouldsetup)
