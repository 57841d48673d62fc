mp_add_test(tst_usbpanel SOURCES tst_usbpanel.cpp LIBS setup mainwindow)
target_include_directories(tst_usbpanel PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
