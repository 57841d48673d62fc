mp_add_test(tst_keypad SOURCES tst_keypad.cpp widgettest.h LIBS widgets)
