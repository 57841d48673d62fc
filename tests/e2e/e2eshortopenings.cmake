mp_add_test(tst_e2eshortopenings SOURCES tst_e2eshortopenings.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 600)
target_compile_definitions(tst_e2eshortopenings PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2eshortopenings mouldpanel mkworkdir mouldsetup)
