mp_add_test(tst_mvsrepair SOURCES tst_mvsrepair.cpp LIBS cameras)
