mp_add_test(tst_mojuwizard SOURCES tst_mojuwizard.cpp fakecamera.h panelfixture.h LIBS mainwindow)
