mp_add_test(tst_findshape SOURCES tst_findshape.cpp LIBS inspection)
