mp_add_test(tst_safesave SOURCES tst_safesave.cpp fulldisk.h LIBS core Qt5::Gui)
