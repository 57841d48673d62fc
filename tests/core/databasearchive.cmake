mp_add_test(tst_databasearchive SOURCES tst_databasearchive.cpp LIBS core)
