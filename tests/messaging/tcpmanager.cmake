mp_add_test(tst_tcpmanager SOURCES tst_tcpmanager.cpp LIBS messaging)
