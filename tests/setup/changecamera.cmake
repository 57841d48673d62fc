mp_add_test(tst_changecamera SOURCES tst_changecamera.cpp LIBS setup mainwindow)
