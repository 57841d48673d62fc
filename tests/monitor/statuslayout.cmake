mp_add_test(tst_statuslayout SOURCES tst_statuslayout.cpp LIBS monitor)
