mp_add_test(tst_e2einterlock SOURCES tst_e2einterlock.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 900)
target_compile_definitions(tst_e2einterlock PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2einterlock mouldpanel mkworkdir mouldsetup)
