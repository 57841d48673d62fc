mp_add_test(tst_tcpreactor SOURCES tst_tcpreactor.cpp LIBS messaging)
