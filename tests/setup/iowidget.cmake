mp_add_test(tst_iowidget SOURCES tst_iowidget.cpp LIBS monitor setup)
target_include_directories(tst_iowidget PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
