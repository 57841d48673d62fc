mp_add_test(tst_gvcp SOURCES tst_gvcp.cpp LIBS cameras Qt5::Network)
mp_add_test(tst_gige SOURCES tst_gige.cpp ${PROJECT_SOURCE_DIR}/tests/support/netnslab.cpp ${PROJECT_SOURCE_DIR}/tests/support/netnslab.h LIBS cameras Qt5::Network TIMEOUT 150)
# The repair is checked against the stand-in camera.
add_dependencies(tst_gige gige-cam-sim)
