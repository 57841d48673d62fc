mp_add_test(tst_helpwidget SOURCES tst_helpwidget.cpp LIBS setup mainwindow)
target_include_directories(tst_helpwidget PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
