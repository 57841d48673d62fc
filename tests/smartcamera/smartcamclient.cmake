mp_add_test(tst_smartcamclient SOURCES tst_smartcamclient.cpp LIBS smartcamera smartcam-sim-core)
