mp_add_test(tst_cammerwidget SOURCES tst_cammerwidget.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS mainwindow)
