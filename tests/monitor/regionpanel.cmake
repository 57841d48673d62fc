mp_add_test(tst_regionpanel SOURCES tst_regionpanel.cpp fakecamera.h panelfixture.h regionfixture.h LIBS mainwindow)
