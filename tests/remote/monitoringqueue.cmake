mp_add_test(tst_monitoringqueue SOURCES tst_monitoringqueue.cpp LIBS remote)
