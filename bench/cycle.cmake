# The detection road end to end: mouldpanel on the IO-board simulator and the
# camera stand-ins; from an input edge to the hold command on the wire, and from
# a stage's delay running out to the verdict on the wire.
add_executable(bench_cycle bench_cycle.cpp)
target_include_directories(bench_cycle PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(bench_cycle PRIVATE ioboard-sim-client relaysim Qt5::Gui Qt5::Sql Qt5::Test)
target_compile_definitions(bench_cycle PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(bench_cycle mouldpanel mkworkdir mouldsetup)
mp_add_bench_quick(bench_cycle ARGS --cycles 3 --sizes 640x480 --cameras 1 PROCESSORS 4)
