mp_add_test(tst_keypad SOURCES tst_keypad.cpp ${PROJECT_SOURCE_DIR}/tests/support/widgettest.h LIBS widgets)
