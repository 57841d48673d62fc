mp_add_test(tst_framefreshness SOURCES tst_framefreshness.cpp LIBS interlock)
