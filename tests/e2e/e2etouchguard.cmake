mp_add_test(tst_e2etouchguard SOURCES tst_e2etouchguard.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h
  ${PROJECT_SOURCE_DIR}/tests/support/alarmstart.h ${PROJECT_SOURCE_DIR}/tests/support/modalscript.h
  LIBS setup mainwindow widgets ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 600)
target_compile_definitions(tst_e2etouchguard PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2etouchguard mkworkdir mouldsetup)
