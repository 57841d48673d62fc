mp_add_test(tst_myzorcamera SOURCES tst_myzorcamera.cpp LIBS cameras smartcam-sim-core TIMEOUT 180)
target_include_directories(tst_myzorcamera PRIVATE ${PROJECT_SOURCE_DIR}/tests/smartcamera)
