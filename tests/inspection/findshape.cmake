mp_add_test(tst_findshape SOURCES tst_findshape.cpp LIBS inspection)
mp_add_test(tst_spectrummatch SOURCES tst_spectrummatch.cpp LIBS inspection)
