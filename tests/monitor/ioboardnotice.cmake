mp_add_test(tst_ioboardnotice SOURCES tst_ioboardnotice.cpp LIBS monitor)
