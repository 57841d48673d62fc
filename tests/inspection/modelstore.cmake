mp_add_test(tst_modelstore SOURCES tst_modelstore.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakeview.h ${PROJECT_SOURCE_DIR}/tests/support/synthscene.h LIBS inspection)
