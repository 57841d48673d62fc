mp_add_test(tst_cameraparam SOURCES tst_cameraparam.cpp LIBS smartcamera)
