# Detection quality of the inspection engine beside a bare OpenCV chain (ECC
# alignment from OpenCV's video module), on the evaluation set of
# tools/evalset; prints its tables.
add_executable(bench_detection bench_detection.cpp ${PROJECT_SOURCE_DIR}/tools/mkworkdir/factoryparams.cpp
  ${PROJECT_SOURCE_DIR}/tools/mkworkdir/registry.cpp)
target_include_directories(bench_detection PRIVATE ${PROJECT_SOURCE_DIR}/tools/mkworkdir)
target_link_libraries(bench_detection PRIVATE inspection evalsetlib opencv_video Qt5::Sql)
# The quick run judges one scene's grey frames in the main setting, one change
# at a time and its objects, so that it stays short on a busy machine; the
# other set-ups and families run in the full bench.
mp_add_bench_quick(bench_detection ARGS --quick --scene castings --main --table single,objects PROCESSORS 2)
