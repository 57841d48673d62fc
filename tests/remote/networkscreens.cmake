mp_add_test(tst_networkscreens SOURCES tst_networkscreens.cpp ${PROJECT_SOURCE_DIR}/tests/support/netfixture.h LIBS remote GUI)
# The product asks the update server on its fixed port: one test at a time holds it.
set_tests_properties(tst_networkscreens PROPERTIES RESOURCE_LOCK update-server-port)
