mp_add_test(tst_interop SOURCES tst_interop.cpp LIBS messaging)
target_compile_definitions(tst_interop PRIVATE INTEROP_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
