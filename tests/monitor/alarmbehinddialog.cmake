mp_add_test(tst_alarmbehinddialog SOURCES tst_alarmbehinddialog.cpp fakecamera.h panelfixture.h LIBS mainwindow)
