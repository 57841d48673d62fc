mp_add_test(tst_thermalreadings SOURCES tst_thermalreadings.cpp statisticsfixture.h ${PROJECT_SOURCE_DIR}/tests/support/fakeview.h LIBS statistics inspection)
# The slow-disk case needs the shim preloaded; it slows nothing until the test
# names the file to slow.
add_dependencies(tst_thermalreadings slowdisk)
set_property(TEST tst_thermalreadings APPEND PROPERTY ENVIRONMENT "LD_PRELOAD=$<TARGET_FILE:slowdisk>")
