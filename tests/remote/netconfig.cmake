mp_add_test(tst_netconfig SOURCES tst_netconfig.cpp LIBS remote)
