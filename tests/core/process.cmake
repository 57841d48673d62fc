mp_add_test(tst_process SOURCES tst_process.cpp LIBS core)
mp_add_test(tst_versionjson SOURCES tst_versionjson.cpp LIBS core)
