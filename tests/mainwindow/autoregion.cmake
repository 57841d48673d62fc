mp_add_test(tst_autoregion SOURCES tst_autoregion.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS mainwindow)
