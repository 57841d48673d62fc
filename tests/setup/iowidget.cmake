mp_add_test(tst_iowidget SOURCES tst_iowidget.cpp LIBS setup mainwindow)
target_include_directories(tst_iowidget PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
