mp_add_test(tst_pollledger SOURCES tst_pollledger.cpp LIBS interlock)
