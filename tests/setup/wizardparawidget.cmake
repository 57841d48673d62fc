mp_add_test(tst_wizardparawidget SOURCES tst_wizardparawidget.cpp LIBS setup mainwindow)
target_include_directories(tst_wizardparawidget PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
