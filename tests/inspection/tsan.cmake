# The defect model again under ThreadSanitizer: a model judged from several
# threads at once shares the softened models it keeps.
mp_add_sanitized_test(tst_graymatch_tsan SOURCES tst_graymatch.cpp OBJECTS core inspection SANITIZE thread TIMEOUT 900)
