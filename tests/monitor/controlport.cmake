mp_add_test(tst_controlport SOURCES tst_controlport.cpp LIBS monitor core)
mp_add_test(tst_iothread SOURCES tst_iothread.cpp LIBS monitor core ioboard-sim-client)
