mp_add_test(tst_cammerrecong SOURCES tst_cammerrecong.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakeview.h LIBS inspection evalsetlib)
