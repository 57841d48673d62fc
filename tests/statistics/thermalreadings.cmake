mp_add_test(tst_thermalreadings SOURCES tst_thermalreadings.cpp statisticsfixture.h ${PROJECT_SOURCE_DIR}/tests/support/fakeview.h LIBS statistics inspection)
