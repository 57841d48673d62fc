mp_add_test(tst_mainwindowparts SOURCES tst_mainwindowparts.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS mainwindow platform GUI)
