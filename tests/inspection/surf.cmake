mp_add_test(tst_surf SOURCES tst_surf.cpp LIBS inspection opencv_imgcodecs)
