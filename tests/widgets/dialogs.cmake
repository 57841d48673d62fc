mp_add_test(tst_dialogs SOURCES tst_dialogs.cpp widgettest.h LIBS widgets)
