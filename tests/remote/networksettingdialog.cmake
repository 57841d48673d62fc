mp_add_test(tst_networksettingdialog SOURCES tst_networksettingdialog.cpp netfixture.h ../monitor/modalanswers.h LIBS remote)
