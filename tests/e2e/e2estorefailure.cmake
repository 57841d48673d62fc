mp_add_test(tst_e2estorefailure SOURCES tst_e2estorefailure.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h ${PROJECT_SOURCE_DIR}/tests/support/fulldisk.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 600)
target_compile_definitions(tst_e2estorefailure PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2estorefailure mouldpanel mkworkdir mouldsetup)
