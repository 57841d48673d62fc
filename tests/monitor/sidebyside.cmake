mp_add_test(tst_sidebyside SOURCES tst_sidebyside.cpp fakecamera.h panelfixture.h panelrecords.h LIBS mainwindow)
