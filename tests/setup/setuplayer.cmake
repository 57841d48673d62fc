# The layer check reads sources and CMake lists only: it is one of the quick
# checks (label "checks") that run before the suite is built.
mp_add_test(tst_setuplayer SOURCES tst_setuplayer.cpp layercheck.cpp layercheck.h LIBS Qt5::Core)
set_property(TEST tst_setuplayer APPEND PROPERTY LABELS checks)
add_dependencies(mp_checks tst_setuplayer)
