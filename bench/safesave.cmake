# What a safe save (written beside, synced, renamed over) costs against the
# plain saves it replaced: counters, templates and result pictures.
add_executable(bench_safesave bench_safesave.cpp)
target_link_libraries(bench_safesave PRIVATE core benchmark::benchmark)
mp_add_bench_quick(bench_safesave ARGS --benchmark_min_time=0.01)
