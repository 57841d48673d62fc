mp_add_test(tst_paragroups SOURCES tst_paragroups.cpp LIBS setup mainwindow)
