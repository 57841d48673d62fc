mp_add_test(tst_mvsdkstandin SOURCES tst_mvsdkstandin.cpp LIBS MVSDK Qt5::Core)
mp_add_test(tst_hcnetsdkstandin SOURCES tst_hcnetsdkstandin.cpp LIBS hcnetsdk PlayCtrl platform Qt5::Core)
