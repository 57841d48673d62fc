mp_add_test(tst_graymatch SOURCES tst_graymatch.cpp LIBS inspection)
