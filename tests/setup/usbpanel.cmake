mp_add_test(tst_usbpanel SOURCES tst_usbpanel.cpp LIBS setup mainwindow)
