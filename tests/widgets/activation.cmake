mp_add_test(tst_activation SOURCES tst_activation.cpp widgettest.h LIBS widgets GUI)
