find_library(XCB_LIBRARY xcb REQUIRED)
mp_add_test(tst_e2ewarnbox SOURCES tst_e2ewarnbox.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h ${PROJECT_SOURCE_DIR}/tests/support/xdisplay.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql ${XCB_LIBRARY} TIMEOUT 600)
target_compile_definitions(tst_e2ewarnbox PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2ewarnbox mouldpanel mkworkdir mouldsetup)
