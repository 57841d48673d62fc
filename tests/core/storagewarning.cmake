mp_add_test(tst_storagewarning SOURCES tst_storagewarning.cpp LIBS core)
