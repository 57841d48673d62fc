mp_add_test(tst_parammaintenance SOURCES tst_parammaintenance.cpp LIBS setup mainwindow)
target_include_directories(tst_parammaintenance PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
