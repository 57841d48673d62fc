mp_add_test(tst_setuplayer SOURCES tst_setuplayer.cpp LIBS Qt5::Core)
