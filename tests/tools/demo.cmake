mp_add_test(tst_demo SOURCES tst_demo.cpp LIBS Qt5::Gui)
target_compile_definitions(tst_demo PRIVATE RUN_DEMO="${PROJECT_SOURCE_DIR}/tools/demo/run-demo.sh")
add_dependencies(tst_demo mouldpanel workdir_template)
