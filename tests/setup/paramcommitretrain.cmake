mp_add_test(tst_paramcommitretrain SOURCES tst_paramcommitretrain.cpp LIBS setup mainwindow)
target_include_directories(tst_paramcommitretrain PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
