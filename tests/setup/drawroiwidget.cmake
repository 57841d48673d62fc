mp_add_test(tst_drawroiwidget SOURCES tst_drawroiwidget.cpp ../monitor/panelfixture.h ../monitor/modalscript.h LIBS setup)
mp_add_test(tst_editorstagerule SOURCES tst_editorstagerule.cpp LIBS setup)
mp_add_test(tst_editortemplates SOURCES tst_editortemplates.cpp ../monitor/panelfixture.h ../monitor/modalscript.h LIBS setup)
mp_add_test(tst_editoralarm SOURCES tst_editoralarm.cpp ../monitor/panelfixture.h ../monitor/modalscript.h LIBS setup)
