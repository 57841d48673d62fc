mp_add_test(tst_framing SOURCES tst_framing.cpp LIBS messaging)
