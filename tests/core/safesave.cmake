mp_add_test(tst_safesave SOURCES tst_safesave.cpp ${PROJECT_SOURCE_DIR}/tests/support/fulldisk.h LIBS core Qt5::Gui)
