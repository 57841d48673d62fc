mp_add_test(tst_mindcamera SOURCES tst_mindcamera.cpp LIBS cameras platform)
