mp_add_test(tst_hardwarescreen SOURCES tst_hardwarescreen.cpp LIBS setup mainwindow)
