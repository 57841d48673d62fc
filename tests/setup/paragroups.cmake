mp_add_test(tst_paragroups SOURCES tst_paragroups.cpp LIBS setup mainwindow)
target_include_directories(tst_paragroups PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
