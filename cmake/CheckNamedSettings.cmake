# cmake -D ROOT=<source tree> -P CheckNamedSettings.cmake
# Fails when code outside core/ (and core's own tests, which test the record's
# numbered access itself) reads or writes a setting by its number, Field(159),
# x.field(121) or x.setField(102 + g, 1), instead of the named member of
# core/wizardpara.h: a number says nothing to the reader and silently reads
# another setting once a row moves. A field(N) whose result is dereferenced (-> or .) is some other
# class's field, not a setting.
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -D ROOT=<source tree> -P CheckNamedSettings.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/CheckSources.cmake)
mp_check_sources(files ${ROOT} app bench cameras inspection interlock mainwindow messaging monitor platform remote setup smartcamera statistics tests tools widgets)
set(found 0)
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  if(rel MATCHES "^tests/core/")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "[Ff]ield\\( *[0-9]")
  foreach(line IN LISTS lines)
    if(line MATCHES "(^|[^A-Za-z0-9_])set[Ff]ield\\( *[0-9]+ *(\\+ *[A-Za-z_][A-Za-z0-9_]* *)?,")
      string(STRIP "${line}" line)
      message("${rel}: a setting written by its number: ${line}")
      math(EXPR found "${found} + 1")
      continue()
    endif()
    string(REGEX REPLACE "[Ff]ield\\( *[0-9]+ *\\) *(->|\\.)" "" rest "${line}")
    if(rest MATCHES "(^|[^A-Za-z0-9_])[Ff]ield\\( *[0-9]+ *(\\+ *[A-Za-z_][A-Za-z0-9_]* *)?\\)")
      string(STRIP "${line}" line)
      message("${rel}: a setting read by its number: ${line}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} setting(s) read or written by number; use the named member of core/wizardpara.h")
endif()
message("no setting read or written by its number outside core/")
