mp_add_test(tst_networkmanager SOURCES tst_networkmanager.cpp LIBS remote)
mp_add_test(tst_netsettingcheck SOURCES tst_netsettingcheck.cpp LIBS remote)
