mp_add_test(tst_e2estartquestions SOURCES tst_e2estartquestions.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h ${PROJECT_SOURCE_DIR}/tests/support/xdisplay.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql ${XCB_LIBRARY} TIMEOUT 600)
target_compile_definitions(tst_e2estartquestions PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(tst_e2estartquestions mouldpanel mkworkdir mouldsetup)
