mp_add_test(tst_networksettingdialog SOURCES tst_networksettingdialog.cpp netfixture.h modalanswers.h LIBS remote)
