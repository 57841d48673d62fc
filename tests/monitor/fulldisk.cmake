mp_add_test(tst_fulldisk SOURCES tst_fulldisk.cpp ${PROJECT_SOURCE_DIR}/tests/support/fulldisk.h recordingmonitor.h LIBS monitor)
