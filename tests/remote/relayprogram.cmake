# The panel's relay program is the project's relay simulator (run as
# ./cnt_net/pynet_monitor), started and ended by the monitoring client, in
# network and IPC namespaces of the test's own.
mp_add_test(tst_relayprogram SOURCES tst_relayprogram.cpp linkfixture.h privatenamespaces.h LIBS remote relaysim
            TIMEOUT 180)
target_compile_definitions(tst_relayprogram PRIVATE RELAY_SIM_PROGRAM="$<TARGET_FILE:relay-sim>")
add_dependencies(tst_relayprogram relay-sim)
