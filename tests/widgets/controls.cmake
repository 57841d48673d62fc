mp_add_test(tst_controls SOURCES tst_controls.cpp widgettest.h LIBS widgets)
