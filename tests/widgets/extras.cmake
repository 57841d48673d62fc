mp_add_test(tst_extras SOURCES tst_extras.cpp ${PROJECT_SOURCE_DIR}/tests/support/widgettest.h LIBS widgets)
