# mp_add_library(name LIBS ...): one static library per subsystem folder, made of
# every source file in that folder, so that adding a file needs no edit here.
function(mp_add_library name)
  cmake_parse_arguments(A "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${A_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  # Kept for mp_sanitized_objects, which builds the same library again once.
  set_target_properties(${name} PROPERTIES MP_SOURCES "${srcs};${A_EXTRA_SOURCES}" MP_LIBS "${A_LIBS}"
                        MP_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# mp_sanitized_objects(folder SANITIZE checks): the folder's library compiled
# once under -fsanitize=<checks> as an object library named
# <folder>_asan (checks "address"), <folder>_asan_ubsan ("address,undefined")
# or <folder>_tsan ("thread"), created on first use. Every sanitizer test of that folder links these objects
# instead of compiling the library's sources again; the flags reach the test's
# own sources through the object library's usage requirements.
function(mp_sanitized_objects folder)
  cmake_parse_arguments(A "" "SANITIZE" "" ${ARGN})
  mp_sanitized_objects_name(name ${folder} ${A_SANITIZE})
  if(TARGET ${name})
    return()
  endif()
  get_target_property(srcs ${folder} MP_SOURCES)
  get_target_property(libs ${folder} MP_LIBS)
  get_target_property(dir ${folder} MP_SOURCE_DIR)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${srcs})
  target_include_directories(${name} PUBLIC ${dir})
  # What the folder adds privately (a header path, a static library) too.
  target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${folder},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${folder},COMPILE_DEFINITIONS>)
  get_target_property(all ${folder} LINK_LIBRARIES)
  target_link_libraries(${name} PUBLIC ${libs} ${all})
  target_compile_options(${name} PUBLIC -fsanitize=${A_SANITIZE} -fno-omit-frame-pointer)
  target_link_options(${name} INTERFACE -fsanitize=${A_SANITIZE})
endfunction()

# What every run under ThreadSanitizer is told: the reports inside Qt, OpenCV
# and TBB that are not ours (tests/tsan/suppressions.txt says why for each).
set(MP_TSAN_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/tests/tsan/suppressions.txt:second_deadlock_stack=1:history_size=4")

function(mp_sanitized_objects_name out folder sanitize)
  if(sanitize STREQUAL "address")
    set(${out} ${folder}_asan PARENT_SCOPE)
  elseif(sanitize STREQUAL "address,undefined")
    set(${out} ${folder}_asan_ubsan PARENT_SCOPE)
  elseif(sanitize STREQUAL "thread")
    set(${out} ${folder}_tsan PARENT_SCOPE)
  else()
    message(FATAL_ERROR "no sanitized objects of kind '${sanitize}'")
  endif()
endfunction()

# mp_add_test(name SOURCES ... LIBS ... [GUI] [TIMEOUT s]): a Qt Test program run by
# CTest in its own scratch working folder, with the offscreen platform unless GUI
# asks for a real display (the tests then run under xvfb-run).
function(mp_add_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${A_LIBS})
  target_compile_definitions(${name} PRIVATE MP_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MP_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The fixtures every test folder shares; no test reaches into another's folder.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set(wd ${CMAKE_CURRENT_BINARY_DIR}/${name}.wd)
  file(MAKE_DIRECTORY ${wd})
  if(A_GUI)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${name}> WORKING_DIRECTORY ${wd})
    set(env "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${wd})
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Qt Test's own watchdog (300 s) can miss the start of a function that
  # follows a quick one and then bounds the whole program instead: CTest's
  # time-out is the bound, and the watchdog fires just before it so that a
  # hung test still leaves its stack.
  math(EXPR watchdog_ms "(${A_TIMEOUT} - 10) * 1000")
  list(APPEND env "QTEST_FUNCTION_TIMEOUT=${watchdog_ms}")
  # The folder under tests/ as the label, so that `ctest -L monitor` runs the
  # tests of the folder a change touched first.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT} LABELS "${folder}")
endfunction()

# mp_add_sanitized_test(name SOURCES ... OBJECTS folder... SANITIZE checks
# [LIBS ...] [TIMEOUT s]): a test whose sources and the named folders' libraries
# run under the sanitizer (see mp_sanitized_objects); a report ends the run.
# Under "thread" only the named folders are seen by the sanitizer (list each
# whose threads meet); Qt's hand-overs are made visible by tests/tsan, and a
# report fails the test when it ends.
function(mp_add_sanitized_test name)
  cmake_parse_arguments(A "" "SANITIZE;TIMEOUT" "SOURCES;OBJECTS;LIBS" ${ARGN})
  set(objects)
  foreach(folder ${A_OBJECTS})
    mp_sanitized_objects(${folder} SANITIZE ${A_SANITIZE})
    mp_sanitized_objects_name(o ${folder} ${A_SANITIZE})
    list(APPEND objects ${o})
  endforeach()
  set(timeout)
  if(A_TIMEOUT)
    set(timeout TIMEOUT ${A_TIMEOUT})
  endif()
  if(A_SANITIZE STREQUAL "thread")
    list(APPEND A_SOURCES ${PROJECT_SOURCE_DIR}/tests/tsan/qtsync.cpp)
  endif()
  mp_add_test(${name} SOURCES ${A_SOURCES} LIBS ${objects} ${A_LIBS} ${timeout})
  if(A_SANITIZE STREQUAL "thread")
    # QT_NO_GLIB: Qt's own event dispatcher, whose locking is Qt's (GLib's
    # is neither seen by the sanitizer nor ours).
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=${MP_TSAN_OPTIONS}" QT_NO_GLIB=1)
    set_property(TEST ${name} APPEND PROPERTY LABELS tsan)
    return()
  endif()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  if(A_SANITIZE MATCHES "undefined")
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
endfunction()

# mp_add_bench_quick(bench ARGS ... [PROCESSORS n]): a short run of a benchmark
# (seconds, not minutes), so that CTest sees every bench still build, start and
# print; its figures mean nothing under the tests' load. Label "bench".
function(mp_add_bench_quick bench)
  cmake_parse_arguments(A "" "PROCESSORS" "ARGS" ${ARGN})
  if(NOT A_PROCESSORS)
    set(A_PROCESSORS 1)
  endif()
  set(wd ${CMAKE_CURRENT_BINARY_DIR}/${bench}_quick.wd)
  file(MAKE_DIRECTORY ${wd})
  add_test(NAME ${bench}_quick COMMAND ${bench} ${A_ARGS} WORKING_DIRECTORY ${wd})
  set_tests_properties(${bench}_quick PROPERTIES LABELS bench TIMEOUT 300 PROCESSORS ${A_PROCESSORS}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Each tests/<folder>/ and bench/ holds one *.cmake file per topic, so that work
# on different topics never edits the same list.
macro(mp_include_topics)
  file(GLOB topics CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT topics)
  foreach(t ${topics})
    include(${t})
  endforeach()
endmacro()
