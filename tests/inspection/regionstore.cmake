mp_add_test(tst_regionstore SOURCES tst_regionstore.cpp LIBS inspection)
