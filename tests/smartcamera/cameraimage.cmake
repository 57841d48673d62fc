mp_add_test(tst_cameraimage SOURCES tst_cameraimage.cpp LIBS smartcamera)
