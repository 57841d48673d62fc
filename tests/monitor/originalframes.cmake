mp_add_test(tst_originalframes SOURCES tst_originalframes.cpp LIBS monitor core)
