# The bookkeeping writer and the result counters under ThreadSanitizer: the
# GUI thread posts, flushes and reads what waits while the writer's thread
# writes, retries and runs the day's archive step.
mp_add_sanitized_test(tst_databasewriter_tsan SOURCES tst_databasewriter.cpp
                      OBJECTS statistics SANITIZE thread LIBS statistics)
mp_add_sanitized_test(tst_resstatistics_tsan SOURCES tst_resstatistics.cpp statisticsfixture.h
                      OBJECTS statistics SANITIZE thread LIBS statistics)
