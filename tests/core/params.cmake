# The factory set's generator, with the registry it registers itself in.
set(MP_FACTORY_SOURCES ${PROJECT_SOURCE_DIR}/tools/mkworkdir/factoryparams.cpp
                       ${PROJECT_SOURCE_DIR}/tools/mkworkdir/registry.cpp)
mp_add_test(tst_wizardpara SOURCES tst_wizardpara.cpp LIBS core)
mp_add_test(tst_paramcheck SOURCES tst_paramcheck.cpp LIBS core)
mp_add_test(tst_paramstore SOURCES tst_paramstore.cpp ${MP_FACTORY_SOURCES} LIBS core)
target_include_directories(tst_paramstore PRIVATE ${PROJECT_SOURCE_DIR}/tools/mkworkdir)
mp_add_test(tst_paramfiles SOURCES tst_paramfiles.cpp ${MP_FACTORY_SOURCES} LIBS core)
target_include_directories(tst_paramfiles PRIVATE ${PROJECT_SOURCE_DIR}/tools/mkworkdir)
mp_add_test(tst_paramdatabases SOURCES tst_paramdatabases.cpp ${MP_FACTORY_SOURCES} LIBS core)
target_include_directories(tst_paramdatabases PRIVATE ${PROJECT_SOURCE_DIR}/tools/mkworkdir)
# A second process holding a database locked.
add_executable(sqlitelock sqlitelock.cpp)
target_link_libraries(sqlitelock PRIVATE Qt5::Core Qt5::Sql)
target_compile_definitions(tst_paramdatabases PRIVATE SQLITELOCK="$<TARGET_FILE:sqlitelock>")
add_dependencies(tst_paramdatabases sqlitelock)
