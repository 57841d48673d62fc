# The opening interlock again under ThreadSanitizer, as the IO thread's run
# (tests/monitor/tsan.cmake) has it: the poller's and the GUI thread's side
# of it meet under the IO mutex.
mp_add_sanitized_test(tst_openinginterlock_tsan SOURCES tst_openinginterlock.cpp OBJECTS interlock SANITIZE thread
                      LIBS interlock TIMEOUT 600)
