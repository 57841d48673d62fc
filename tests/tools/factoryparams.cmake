mp_add_test(tst_factoryparams SOURCES tst_factoryparams.cpp LIBS core Qt5::Sql)
target_compile_definitions(tst_factoryparams PRIVATE MKWORKDIR="$<TARGET_FILE:mkworkdir>")
add_dependencies(tst_factoryparams mkworkdir)
