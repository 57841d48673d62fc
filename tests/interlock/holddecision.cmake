mp_add_test(tst_holddecision SOURCES tst_holddecision.cpp LIBS interlock)
