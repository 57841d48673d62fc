mp_add_test(tst_autoregion SOURCES tst_autoregion.cpp fakecamera.h panelfixture.h LIBS mainwindow)
