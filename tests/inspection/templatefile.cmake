# The template reader checked against OpenCV's general image reader, which it
# replaces in the panel and which the test alone still links.
mp_add_test(tst_templatefile SOURCES tst_templatefile.cpp LIBS inspection opencv_imgcodecs)
