mp_add_test(tst_e2ecameraaway SOURCES tst_e2ecameraaway.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h
  ${PROJECT_SOURCE_DIR}/tests/support/alarmstart.h ${PROJECT_SOURCE_DIR}/tests/support/modalscript.h
  LIBS setup mainwindow ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 600)
target_compile_definitions(tst_e2ecameraaway PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2ecameraaway mkworkdir mouldsetup)
