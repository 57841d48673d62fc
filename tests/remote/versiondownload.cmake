mp_add_test(tst_versiondownload SOURCES tst_versiondownload.cpp modalanswers.h LIBS remote)
