find_library(XCB_LIBRARY xcb REQUIRED)
mp_add_test(tst_activation SOURCES tst_activation.cpp widgettest.h ../monitor/xdisplay.h LIBS widgets ${XCB_LIBRARY} GUI)
