mp_add_test(tst_counterswriter SOURCES tst_counterswriter.cpp ../core/logcapture.h LIBS monitor)
target_include_directories(tst_counterswriter PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
