# The ways out of the panel with the probe built under ThreadSanitizer: the
# signal handler hands the signal to the GUI thread, which stops the threads.
# A report changes the probe's exit status (66), which fails the test.
add_executable(shutdownprobe_tsan EXCLUDE_FROM_ALL shutdownprobe.cpp ${PROJECT_SOURCE_DIR}/tests/tsan/qtsync.cpp)
mp_sanitized_objects(core SANITIZE thread)
target_link_libraries(shutdownprobe_tsan PRIVATE core_tsan)
mp_add_test(tst_panelshutdown_tsan SOURCES tst_panelshutdown.cpp LIBS Qt5::Core)
target_compile_definitions(tst_panelshutdown_tsan PRIVATE SHUTDOWNPROBE="$<TARGET_FILE:shutdownprobe_tsan>")
add_dependencies(tst_panelshutdown_tsan shutdownprobe_tsan)
set_property(TEST tst_panelshutdown_tsan APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=${MP_TSAN_OPTIONS}" QT_NO_GLIB=1)
set_property(TEST tst_panelshutdown_tsan APPEND PROPERTY LABELS tsan)
