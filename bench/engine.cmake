# The inspection engine: judging, positioning, alignment and training on
# synthetic 1920 x 1080 frames with 50 regions.
add_executable(bench_engine bench_engine.cpp)
target_include_directories(bench_engine PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(bench_engine PRIVATE inspection benchmark::benchmark)
mp_add_bench_quick(bench_engine ARGS --benchmark_min_time=0.01)
