mp_add_test(tst_recordpage SOURCES tst_recordpage.cpp LIBS setup mainwindow)
