mp_add_test(tst_geometry SOURCES tst_geometry.cpp LIBS inspection)
