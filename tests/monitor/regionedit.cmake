mp_add_test(tst_regionedit SOURCES tst_regionedit.cpp fakecamera.h panelfixture.h regionfixture.h LIBS mainwindow)
