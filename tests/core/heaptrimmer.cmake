mp_add_test(tst_heaptrimmer SOURCES tst_heaptrimmer.cpp LIBS core)
