mp_add_test(tst_lightfield SOURCES tst_lightfield.cpp LIBS inspection)
