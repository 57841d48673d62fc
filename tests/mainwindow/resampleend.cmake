mp_add_test(tst_resampleend SOURCES tst_resampleend.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS mainwindow TIMEOUT 300)
