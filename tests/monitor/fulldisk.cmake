mp_add_test(tst_fulldisk SOURCES tst_fulldisk.cpp ../core/fulldisk.h recordingmonitor.h LIBS monitor)
target_include_directories(tst_fulldisk PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
