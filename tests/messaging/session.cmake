mp_add_test(tst_session SOURCES tst_session.cpp LIBS messaging)
