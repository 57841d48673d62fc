mp_add_test(tst_startup SOURCES tst_startup.cpp LIBS Qt5::Core)
target_compile_definitions(tst_startup PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>" MKWORKDIR="$<TARGET_FILE:mkworkdir>")
add_dependencies(tst_startup mouldpanel mkworkdir)
