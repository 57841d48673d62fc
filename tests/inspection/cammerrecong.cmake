mp_add_test(tst_cammerrecong SOURCES tst_cammerrecong.cpp fakeview.h LIBS inspection)
