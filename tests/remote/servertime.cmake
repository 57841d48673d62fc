mp_add_test(tst_servertime SOURCES tst_servertime.cpp linkfixture.h privatenamespaces.h LIBS remote relaysim)
