mp_add_test(tst_comlink SOURCES tst_comlink.cpp LIBS core interlock util)
