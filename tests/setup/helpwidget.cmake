mp_add_test(tst_helpwidget SOURCES tst_helpwidget.cpp LIBS setup mainwindow)
