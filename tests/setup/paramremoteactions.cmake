# The product asks the update server on its fixed port: one test at a time holds it.
mp_add_test(tst_paramremoteactions SOURCES tst_paramremoteactions.cpp LIBS setup mainwindow remote)
set_tests_properties(tst_paramremoteactions PROPERTIES RESOURCE_LOCK update-server-port)
