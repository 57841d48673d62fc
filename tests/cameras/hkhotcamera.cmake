mp_add_test(tst_hkhotcamera SOURCES tst_hkhotcamera.cpp LIBS cameras platform)

# Again with the drivers compiled under AddressSanitizer, so that a decoded
# frame or a thermometry rule written past its buffer fails the run.
mp_add_sanitized_test(tst_hkhotcamera_asan SOURCES tst_hkhotcamera.cpp OBJECTS cameras SANITIZE address LIBS platform)
