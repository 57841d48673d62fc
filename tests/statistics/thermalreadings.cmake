mp_add_test(tst_thermalreadings SOURCES tst_thermalreadings.cpp statisticsfixture.h ../inspection/fakeview.h LIBS statistics inspection)
