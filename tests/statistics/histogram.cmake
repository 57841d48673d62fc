mp_add_test(tst_histogram SOURCES tst_histogram.cpp LIBS statistics)
