mp_add_test(tst_evalset SOURCES tst_evalset.cpp LIBS evalsetlib)
