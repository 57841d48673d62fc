# The TCP transport on loopback: round-trip latency alone and with 17 reactors,
# multipart image throughput on 8 channels, the routing race, and a soak.
add_executable(bench_messaging bench_messaging.cpp)
target_link_libraries(bench_messaging PRIVATE messaging)
mp_add_bench_quick(bench_messaging ARGS latency PROCESSORS 4)
