mp_add_test(tst_paramcommit SOURCES tst_paramcommit.cpp ${PROJECT_SOURCE_DIR}/tools/mkworkdir/factoryparams.cpp ${PROJECT_SOURCE_DIR}/tools/mkworkdir/registry.cpp LIBS setup)
target_include_directories(tst_paramcommit PRIVATE ${PROJECT_SOURCE_DIR}/tools/mkworkdir)
