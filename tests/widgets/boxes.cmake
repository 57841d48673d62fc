mp_add_test(tst_boxes SOURCES tst_boxes.cpp widgettest.h LIBS widgets)
