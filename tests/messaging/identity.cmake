mp_add_test(tst_deviceidentity SOURCES tst_deviceidentity.cpp LIBS messaging)
