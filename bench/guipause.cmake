# The GUI thread's longest pause while the operator opens and closes each setup
# screen and the network settings dialog during production and at the first NG
# alarm, with the views' frame rates: the main window in this process on the
# stand-in cameras.
add_executable(bench_guipause bench_guipause.cpp)
target_include_directories(bench_guipause PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(bench_guipause PRIVATE mainwindow ioboard-sim-client Qt5::Test)
target_compile_definitions(bench_guipause PRIVATE MP_BINARY_DIR="${PROJECT_BINARY_DIR}" MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>")
add_dependencies(bench_guipause mkworkdir mouldsetup)
mp_add_bench_quick(bench_guipause ARGS --cameras 1 --size 640x480 --phase-seconds 1 PROCESSORS 4)
