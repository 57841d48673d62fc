mp_add_test(tst_operationrecord SOURCES tst_operationrecord.cpp recordingmonitor.h LIBS monitor)
