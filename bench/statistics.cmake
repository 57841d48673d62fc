# The result counters: what one verdict costs in "ResStatistics.db" with 8
# cameras and 4 stages, written one commit per row or in one transaction.
add_executable(bench_statistics bench_statistics.cpp)
target_link_libraries(bench_statistics PRIVATE statistics benchmark::benchmark)
target_compile_definitions(bench_statistics PRIVATE MP_WORKDIR_TEMPLATE="${MP_WORKDIR_TEMPLATE}")
add_dependencies(bench_statistics workdir_template)
mp_add_bench_quick(bench_statistics ARGS --benchmark_min_time=0.01)
