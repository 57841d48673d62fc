mp_add_test(tst_mainwindowparts SOURCES tst_mainwindowparts.cpp fakecamera.h panelfixture.h LIBS mainwindow platform GUI)
