mp_add_test(tst_extras SOURCES tst_extras.cpp widgettest.h LIBS widgets)
