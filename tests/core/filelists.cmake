mp_add_test(tst_filelists SOURCES tst_filelists.cpp LIBS core)
