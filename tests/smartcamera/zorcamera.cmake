mp_add_test(tst_zorcamera SOURCES tst_zorcamera.cpp LIBS smartcamera smartcam-sim-core TIMEOUT 180)
