mp_add_test(tst_textprotocol SOURCES tst_textprotocol.cpp LIBS messaging Qt5::Network)
