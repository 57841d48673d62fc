mp_add_test(tst_counterswriter SOURCES tst_counterswriter.cpp LIBS monitor)
