mp_add_test(tst_changecamera SOURCES tst_changecamera.cpp LIBS setup mainwindow)
target_include_directories(tst_changecamera PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
