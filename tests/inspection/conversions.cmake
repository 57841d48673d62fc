mp_add_test(tst_conversions SOURCES tst_conversions.cpp LIBS inspection)
