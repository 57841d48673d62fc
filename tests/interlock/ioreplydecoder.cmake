mp_add_test(tst_ioreplydecoder SOURCES tst_ioreplydecoder.cpp LIBS interlock)
