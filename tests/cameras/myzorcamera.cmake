mp_add_test(tst_myzorcamera SOURCES tst_myzorcamera.cpp LIBS cameras smartcam-sim-core TIMEOUT 180)
