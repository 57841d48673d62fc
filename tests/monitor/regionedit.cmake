mp_add_test(tst_regionedit SOURCES tst_regionedit.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h regionfixture.h LIBS mainwindow)
