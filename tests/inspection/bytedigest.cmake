mp_add_test(tst_bytedigest SOURCES tst_bytedigest.cpp LIBS inspection)
