mp_add_test(tst_fields SOURCES tst_fields.cpp widgettest.h LIBS widgets)
