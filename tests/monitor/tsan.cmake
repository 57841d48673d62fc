# The IO thread with the opening interlock, and the counters writer, again
# under ThreadSanitizer (with the folders whose threads they meet).
mp_add_sanitized_test(tst_iothread_tsan SOURCES tst_iothread.cpp OBJECTS core interlock monitor SANITIZE thread
                      LIBS monitor core ioboard-sim-client TIMEOUT 900)
mp_add_sanitized_test(tst_counterswriter_tsan SOURCES tst_counterswriter.cpp OBJECTS monitor SANITIZE thread
                      LIBS monitor TIMEOUT 600)
