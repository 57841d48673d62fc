find_library(XCB_LIBRARY xcb REQUIRED)
mp_add_test(tst_activation SOURCES tst_activation.cpp ${PROJECT_SOURCE_DIR}/tests/support/widgettest.h ${PROJECT_SOURCE_DIR}/tests/support/xdisplay.h LIBS widgets ${XCB_LIBRARY} GUI)
