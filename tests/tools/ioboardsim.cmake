mp_add_test(tst_ioboardsim SOURCES tst_ioboardsim.cpp LIBS interlock ioboard-sim-client)
