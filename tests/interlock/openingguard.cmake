mp_add_test(tst_openingguard SOURCES tst_openingguard.cpp LIBS interlock)
