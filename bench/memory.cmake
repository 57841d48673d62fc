# Memory and CPU of mouldpanel itself on the stand-in cameras: resident and
# peak memory by camera count, sensor and picture size, and the panel's CPU
# share with eight cameras, idle and judging.
add_executable(bench_memory bench_memory.cpp)
target_include_directories(bench_memory PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(bench_memory PRIVATE ioboard-sim-client platform Qt5::Gui Qt5::Sql Qt5::Test)
target_compile_definitions(bench_memory PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
find_library(XCB_LIBRARY xcb REQUIRED)
target_link_libraries(bench_memory PRIVATE ${XCB_LIBRARY})
add_dependencies(bench_memory mouldpanel mkworkdir mouldsetup)
mp_add_bench_quick(bench_memory ARGS --cameras 1 --sizes 640x480 --sensors mono --templates 1 --regions 5 --cpu-size 640x480 --cpu-seconds 1 PROCESSORS 4)
