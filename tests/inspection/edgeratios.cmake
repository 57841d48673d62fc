mp_add_test(tst_edgeratios SOURCES tst_edgeratios.cpp LIBS inspection)
