mp_add_test(tst_picturememory SOURCES tst_picturememory.cpp LIBS monitor)
