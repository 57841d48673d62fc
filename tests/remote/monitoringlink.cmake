# The link tests run in network and IPC namespaces of their own (see
# privatenamespaces.h): the fake relay takes 127.0.0.1:10431.
mp_add_test(tst_monitoringlink SOURCES tst_monitoringlink.cpp linkfixture.h privatenamespaces.h LIBS remote relaysim)
