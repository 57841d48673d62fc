mp_add_test(tst_viewscaler SOURCES tst_viewscaler.cpp LIBS monitor)
