mp_add_test(tst_imghomotrans SOURCES tst_imghomotrans.cpp LIBS inspection)
