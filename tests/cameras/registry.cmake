mp_add_test(tst_cameraregistry SOURCES tst_cameraregistry.cpp LIBS cameras)
mp_add_test(tst_simulatecamera SOURCES tst_simulatecamera.cpp LIBS cameras)
