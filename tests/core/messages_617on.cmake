mp_add_test(tst_messages_617on SOURCES tst_messages_617on.cpp LIBS core)
