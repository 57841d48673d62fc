mp_add_test(tst_networksettingdialog SOURCES tst_networksettingdialog.cpp ${PROJECT_SOURCE_DIR}/tests/support/netfixture.h ${PROJECT_SOURCE_DIR}/tests/support/modalanswers.h LIBS remote)
