# The window's life under AddressSanitizer: ending the window must not let
# anything it still filters or times ask what it freed.
mp_add_sanitized_test(tst_sidebyside_asan SOURCES tst_sidebyside.cpp ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h
                      ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h ${PROJECT_SOURCE_DIR}/tests/support/panelrecords.h
                      OBJECTS mainwindow SANITIZE address LIBS mainwindow TIMEOUT 900)
