# cmake -D ROOT=<source tree> -P CheckNamedStates.cmake
# Fails when code compares or assigns a state code by its bare number
# (screenState == 2, gSource = -1, QCOMPARE(w->runState, 3)) instead of its
# name in core/panelstates.h, or asks for a message by its number
# (message(127)) instead of its Msg:: name: a number says nothing to the
# reader, and a wrong one is another valid state or another text. Only the
# codes themselves are refused (0 to 4, and -1 for gSource): a test that loads
# a stray value on purpose (machineMode = 5) or a record's "not seen yet" (-1)
# still says so with a number. String literals and // comments are not code.
cmake_minimum_required(VERSION 3.16)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -D ROOT=<source tree> -P CheckNamedStates.cmake")
endif()

set(fields "(runState|screenState|machineMode|newMachineMode|subMode|drawMode|accessLevel)")
set(code "(-1|[0-4])")
set(after "([^0-9A-Za-z_.]|$)")
set(op " *(==|!=|<=|>=|<|>|=) *")
set(patterns
    "(^|[^A-Za-z0-9_])${fields}${op}[0-4]${after}"
    "(^|[^A-Za-z0-9_])gSource${op}${code}${after}"
    "(^|[^A-Za-z0-9_.>])${code} *(==|!=) *[A-Za-z0-9_>.-]*(${fields}|gSource)([^A-Za-z0-9_]|$)"
    "COMPARE[A-Z_]*\\([^,]*(${fields} *, *[0-4]|gSource *, *${code}) *[,)]")

include(${CMAKE_CURRENT_LIST_DIR}/CheckSources.cmake)
mp_check_sources(files ${ROOT} app bench cameras core inspection interlock mainwindow messaging monitor platform remote setup smartcamera statistics tests tools widgets)
set(found 0)
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  file(STRINGS ${f} lines REGEX "State|Mode|gSource|accessLevel|message *\\(")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" bare "${line}")
    string(REGEX REPLACE "//.*$" "" bare "${bare}")
    set(what "")
    if(bare MATCHES "(^|[^A-Za-z0-9_])message *\\( *[0-9]")
      set(what "a message asked by its number")
    else()
      foreach(p IN LISTS patterns)
        if(bare MATCHES "${p}")
          set(what "a state code by its number")
          break()
        endif()
      endforeach()
    endif()
    if(what)
      string(STRIP "${line}" line)
      message("${rel}: ${what}: ${line}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} state code(s) or message(s) by number; use the names of core/panelstates.h "
                      "and the Msg:: names made from the message table")
endif()
message("no state code or message by its number")
