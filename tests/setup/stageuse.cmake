mp_add_test(tst_stageuse SOURCES tst_stageuse.cpp ../monitor/modalscript.h LIBS setup mainwindow)
target_include_directories(tst_stageuse PRIVATE ${PROJECT_SOURCE_DIR}/tests/monitor)
