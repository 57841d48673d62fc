mp_add_test(tst_hkhotcamera SOURCES tst_hkhotcamera.cpp LIBS cameras platform)

# Again with the drivers compiled under AddressSanitizer, so that a decoded
# frame or a thermometry rule written past its buffer fails the run.
file(GLOB mp_camera_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cameras/*.cpp ${PROJECT_SOURCE_DIR}/cameras/*.h)
mp_add_test(tst_hkhotcamera_asan SOURCES tst_hkhotcamera.cpp ${mp_camera_sources}
            LIBS core inspection smartcamera platform MVSDK hcnetsdk PlayCtrl MvCameraControl Qt5::Network Qt5::Sql ${OpenCV_LIBS})
target_include_directories(tst_hkhotcamera_asan PRIVATE ${PROJECT_SOURCE_DIR}/cameras)
target_compile_options(tst_hkhotcamera_asan PRIVATE -fsanitize=address -fno-omit-frame-pointer)
target_link_options(tst_hkhotcamera_asan PRIVATE -fsanitize=address)
set_property(TEST tst_hkhotcamera_asan APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
