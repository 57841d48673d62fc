mp_add_test(tst_paragroups SOURCES tst_paragroups.cpp LIBS monitor setup)
target_include_directories(tst_paragroups PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
