mp_add_test(tst_regionpanel SOURCES tst_regionpanel.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h regionfixture.h LIBS mainwindow)
