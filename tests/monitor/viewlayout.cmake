mp_add_test(tst_viewlayout SOURCES tst_viewlayout.cpp LIBS monitor)
