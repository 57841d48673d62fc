mp_add_test(tst_recordpage SOURCES tst_recordpage.cpp LIBS setup mainwindow)
target_include_directories(tst_recordpage PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
