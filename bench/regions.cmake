# Region masks, the region store and the frame conversions.
add_executable(bench_regions bench_regions.cpp)
target_link_libraries(bench_regions PRIVATE inspection benchmark::benchmark)
mp_add_bench_quick(bench_regions ARGS --benchmark_min_time=0.01)
