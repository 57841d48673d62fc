# Smart cameras on loopback: pictures per second per camera and the latency
# from picture request to frame in the view, 1 and 8 cameras.
add_executable(bench_smartcam bench_smartcam.cpp)
target_link_libraries(bench_smartcam PRIVATE cameras smartcam-sim-core)
mp_add_bench_quick(bench_smartcam ARGS 1 640x480 PROCESSORS 4)
