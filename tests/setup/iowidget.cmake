mp_add_test(tst_iowidget SOURCES tst_iowidget.cpp LIBS setup mainwindow)
