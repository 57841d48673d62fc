mp_add_test(tst_fields SOURCES tst_fields.cpp ${PROJECT_SOURCE_DIR}/tests/support/widgettest.h LIBS widgets)
