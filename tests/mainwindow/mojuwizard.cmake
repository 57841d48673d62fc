mp_add_test(tst_mojuwizard SOURCES tst_mojuwizard.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS mainwindow)
