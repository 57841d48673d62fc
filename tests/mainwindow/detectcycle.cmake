mp_add_test(tst_detectcycle SOURCES tst_detectcycle.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS mainwindow TIMEOUT 900)
