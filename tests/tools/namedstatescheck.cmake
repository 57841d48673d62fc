# The check that keeps state codes and message numbers named
# (cmake/CheckNamedStates.cmake), on a tree with one planted file: it reads
# sources only, so it is one of the quick checks (label "checks").
mp_add_test(tst_namedstatescheck SOURCES tst_namedstatescheck.cpp LIBS Qt5::Core)
target_compile_definitions(tst_namedstatescheck PRIVATE MP_CMAKE="${CMAKE_COMMAND}")
set_property(TEST tst_namedstatescheck APPEND PROPERTY LABELS checks)
add_dependencies(mp_checks tst_namedstatescheck)
