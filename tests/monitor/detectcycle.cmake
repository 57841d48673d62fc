mp_add_test(tst_detectcycle SOURCES tst_detectcycle.cpp fakecamera.h panelfixture.h LIBS mainwindow TIMEOUT 900)
