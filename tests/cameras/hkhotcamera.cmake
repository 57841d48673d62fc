mp_add_test(tst_hkhotcamera SOURCES tst_hkhotcamera.cpp LIBS cameras platform)
