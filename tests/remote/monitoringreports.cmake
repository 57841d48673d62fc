mp_add_test(tst_monitoringreports SOURCES tst_monitoringreports.cpp linkfixture.h privatenamespaces.h LIBS remote relaysim)
