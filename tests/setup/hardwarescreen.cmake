mp_add_test(tst_hardwarescreen SOURCES tst_hardwarescreen.cpp LIBS setup mainwindow)
target_include_directories(tst_hardwarescreen PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
