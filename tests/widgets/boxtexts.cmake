mp_add_test(tst_boxtexts SOURCES tst_boxtexts.cpp LIBS widgets monitor setup statistics)
