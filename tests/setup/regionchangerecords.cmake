mp_add_test(tst_regionchangerecords SOURCES tst_regionchangerecords.cpp LIBS setup)
mp_add_test(tst_drawroisave SOURCES tst_drawroisave.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS setup mainwindow)
