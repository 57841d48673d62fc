mp_add_test(tst_tonesearch SOURCES tst_tonesearch.cpp LIBS inspection)
