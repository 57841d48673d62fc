mp_add_test(tst_simoptions SOURCES tst_simoptions.cpp LIBS platform Qt5::Core opencv_imgcodecs)
