mp_add_test(tst_stageuse SOURCES tst_stageuse.cpp ${PROJECT_SOURCE_DIR}/tests/support/modalscript.h LIBS setup mainwindow)
