mp_add_test(tst_storagewarning SOURCES tst_storagewarning.cpp logcapture.h LIBS core)
