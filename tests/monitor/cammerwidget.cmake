mp_add_test(tst_cammerwidget SOURCES tst_cammerwidget.cpp fakecamera.h panelfixture.h LIBS mainwindow)
