mp_add_test(tst_controls SOURCES tst_controls.cpp ${PROJECT_SOURCE_DIR}/tests/support/widgettest.h LIBS widgets)
