# The model store's digest against SHA-1 over a colour template.
add_executable(bench_digest bench_digest.cpp)
target_link_libraries(bench_digest PRIVATE inspection benchmark::benchmark)
mp_add_bench_quick(bench_digest ARGS --benchmark_min_time=0.01)
