mp_add_test(tst_modelstore SOURCES tst_modelstore.cpp fakeview.h synthscene.h LIBS inspection)
