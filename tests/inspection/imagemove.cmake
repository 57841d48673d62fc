mp_add_test(tst_imagemove SOURCES tst_imagemove.cpp LIBS inspection)
