# The per-frame pixel widening of a colour camera's driver (3-byte and grey
# pictures to 4-byte frames) at 1920 x 1080, against a plain loop.
add_executable(bench_pixels bench_pixels.cpp)
target_link_libraries(bench_pixels PRIVATE inspection benchmark::benchmark)
mp_add_bench_quick(bench_pixels ARGS --benchmark_min_time=0.01 PROCESSORS 8)
