mp_add_test(tst_e2ebookkeeping SOURCES tst_e2ebookkeeping.cpp ${PROJECT_SOURCE_DIR}/tests/support/panelrun.h LIBS ioboard-sim-client Qt5::Gui Qt5::Sql TIMEOUT 900)
target_compile_definitions(tst_e2ebookkeeping PRIVATE MOULDPANEL="$<TARGET_FILE:mouldpanel>"
  MKWORKDIR="$<TARGET_FILE:mkworkdir>" MOULDSETUP="$<TARGET_FILE:mouldsetup>"
  SQLITELOCK="$<TARGET_FILE:sqlitelock>" SLOWDISK="$<TARGET_FILE:slowdisk>")
add_dependencies(tst_e2ebookkeeping mouldpanel mkworkdir mouldsetup sqlitelock slowdisk)
# The panel's clock moved for the day-change case (Debian's faketime; the
# case is skipped where it is missing).
find_file(MP_FAKETIME_LIB libfaketime.so.1 PATHS /usr/lib/x86_64-linux-gnu/faketime /usr/lib/faketime NO_DEFAULT_PATH)
if(NOT MP_FAKETIME_LIB)
  set(MP_FAKETIME_LIB "")
endif()
target_compile_definitions(tst_e2ebookkeeping PRIVATE FAKETIME="${MP_FAKETIME_LIB}")
