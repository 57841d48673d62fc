mp_add_test(tst_mapplication SOURCES tst_mapplication.cpp ${PROJECT_SOURCE_DIR}/tests/support/widgettest.h LIBS widgets)
