mp_add_test(tst_reportqueue SOURCES tst_reportqueue.cpp LIBS remote)
