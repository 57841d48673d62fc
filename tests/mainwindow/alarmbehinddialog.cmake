mp_add_test(tst_alarmbehinddialog SOURCES tst_alarmbehinddialog.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS mainwindow)
