# The product asks the update server on its fixed port: one test at a time holds it.
mp_add_test(tst_versiondownload SOURCES tst_versiondownload.cpp ${PROJECT_SOURCE_DIR}/tests/support/modalanswers.h LIBS remote)
set_tests_properties(tst_versiondownload PROPERTIES RESOURCE_LOCK update-server-port)
