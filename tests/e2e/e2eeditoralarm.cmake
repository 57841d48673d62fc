mp_add_test(tst_e2eeditoralarm SOURCES tst_e2eeditoralarm.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h
  ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h ${PROJECT_SOURCE_DIR}/tests/support/modalscript.h
  LIBS setup mainwindow ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 600)
target_compile_definitions(tst_e2eeditoralarm PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2eeditoralarm mkworkdir mouldsetup)
