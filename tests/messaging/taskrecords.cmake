mp_add_test(tst_taskrecords SOURCES tst_taskrecords.cpp LIBS messaging)
