mp_add_test(tst_resultimages SOURCES tst_resultimages.cpp recordingmonitor.h LIBS monitor)
