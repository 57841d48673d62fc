# The result counters: what one verdict costs in "ResStatistics.db" with 8
# cameras and 4 stages, written one commit per row or in one transaction;
# and the GUI thread's longest pause from them on a slow disk, before and after
# the writer thread.
add_executable(bench_statistics bench_statistics.cpp)
target_link_libraries(bench_statistics PRIVATE statistics benchmark::benchmark)
target_compile_definitions(bench_statistics PRIVATE MP_WORKDIR_TEMPLATE="${MP_WORKDIR_TEMPLATE}" SLOWDISK="$<TARGET_FILE:slowdisk>")
add_dependencies(bench_statistics workdir_template slowdisk)
mp_add_bench_quick(bench_statistics ARGS --benchmark_min_time=0.01)
