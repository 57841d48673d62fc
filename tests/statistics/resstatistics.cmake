mp_add_test(tst_resstatistics SOURCES tst_resstatistics.cpp LIBS statistics)
