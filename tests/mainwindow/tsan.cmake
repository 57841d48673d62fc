# The side-by-side judging again under ThreadSanitizer: the workers judge the
# views (inspection, monitor) while the GUI thread paints and blinks them and
# the window (mainwindow) hands the batches out and takes their ends.
set(mp_side_by_side_support ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/panelrecords.h)
mp_add_sanitized_test(tst_sidebyside_tsan SOURCES tst_sidebyside.cpp ${mp_side_by_side_support}
                      OBJECTS core interlock inspection monitor mainwindow SANITIZE thread LIBS mainwindow TIMEOUT 900)
mp_add_sanitized_test(tst_sidebysidejudging_tsan SOURCES tst_sidebysidejudging.cpp
                      OBJECTS mainwindow SANITIZE thread LIBS mainwindow)
