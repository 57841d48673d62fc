mp_add_test(tst_dialogs SOURCES tst_dialogs.cpp ${PROJECT_SOURCE_DIR}/tests/support/widgettest.h LIBS widgets)
