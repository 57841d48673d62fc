# The clamp hold of an opening on the wire, from the mould-open edge, with the
# panel's GUI thread idle and with it stopped (busy in a long repaint or a
# blocked slot): mouldpanel on the IO-board simulator and the camera stand-ins.
add_executable(bench_edgehold bench_edgehold.cpp)
target_include_directories(bench_edgehold PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(bench_edgehold PRIVATE ioboard-sim-client Qt5::Gui Qt5::Sql Qt5::Test)
target_compile_definitions(bench_edgehold PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(bench_edgehold mouldpanel mkworkdir mouldsetup)
# The quick form leaves out the busy run: it would load every core of the test machine.
mp_add_bench_quick(bench_edgehold ARGS --cycles 3 --size 640x480 --stop-ms 100 --runs idle,stopped,judging
  --judging-cameras 2 PROCESSORS 4)
