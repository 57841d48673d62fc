# Region masks, the region store and the frame conversions.
if(benchmark_FOUND)
  add_executable(bench_regions bench_regions.cpp)
  target_link_libraries(bench_regions PRIVATE inspection benchmark::benchmark)
endif()
