mp_add_test(tst_networkscreens SOURCES tst_networkscreens.cpp netfixture.h LIBS remote GUI)
