mp_add_test(tst_colourbalance SOURCES tst_colourbalance.cpp LIBS inspection)
