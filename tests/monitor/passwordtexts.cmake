mp_add_test(tst_passwordtexts SOURCES tst_passwordtexts.cpp LIBS monitor)
