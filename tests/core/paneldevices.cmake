mp_add_test(tst_paneldevices SOURCES tst_paneldevices.cpp LIBS core)
