mp_add_test(tst_e2ebookkeeping SOURCES tst_e2ebookkeeping.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 900)
target_compile_definitions(tst_e2ebookkeeping PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>"
  SQLITELOCK="$<TARGET_FILE:sqlitelock>" SLOWDISK="$<TARGET_FILE:slowdisk>")
add_dependencies(tst_e2ebookkeeping mouldpanel mkworkdir mouldsetup sqlitelock slowdisk)
