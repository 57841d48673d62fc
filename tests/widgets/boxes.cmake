mp_add_test(tst_boxes SOURCES tst_boxes.cpp ${PROJECT_SOURCE_DIR}/tests/support/widgettest.h LIBS widgets)
