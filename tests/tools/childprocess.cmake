mp_add_test(tst_childprocess SOURCES tst_childprocess.cpp ${PROJECT_SOURCE_DIR}/tests/support/childprocess.h
  ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql)
target_compile_definitions(tst_childprocess PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_childprocess mouldpanel mkworkdir mouldsetup)
