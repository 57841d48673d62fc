mp_add_test(tst_regionparams SOURCES tst_regionparams.cpp LIBS monitor)
