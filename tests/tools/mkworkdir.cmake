mp_add_test(tst_mkworkdir SOURCES tst_mkworkdir.cpp LIBS Qt5::Gui Qt5::Sql)
target_compile_definitions(tst_mkworkdir PRIVATE MKWORKDIR="$<TARGET_FILE:mkworkdir>")
add_dependencies(tst_mkworkdir mkworkdir)
