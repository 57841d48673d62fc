mp_add_test(tst_mapplication SOURCES tst_mapplication.cpp widgettest.h LIBS widgets)
