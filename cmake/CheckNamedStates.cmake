# cmake -D ROOT=<source tree> -P CheckNamedStates.cmake
# Fails when code compares or assigns a state code by its bare number
# (screenState == 2, gSource = -1, QCOMPARE(w->runState, 3)) or labels a
# case of a switch on one by it (case 2:, in a switch on a state field or
# beside a named label such as case DrawMode::Circle:) instead of its name in
# core/panelstates.h, or asks for a message by its number (message(127),
# Msg(127), static_cast<Msg>(127)) instead of its Msg:: name: a number says
# nothing to the reader, and a wrong one is another valid state or another
# text. A function that takes a Msg refuses a bare number when it compiles;
# a cast is the one way around that, and is refused here. Only the codes
# themselves are refused (0 to 4, and -1 for gSource): a test that loads a
# stray value on purpose (machineMode = 5) or a record's "not seen yet" (-1)
# still says so with a number. String literals, character literals and
# comments are not code.
cmake_minimum_required(VERSION 3.16)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -D ROOT=<source tree> -P CheckNamedStates.cmake")
endif()

set(fields "(runState|screenState|machineMode|newMachineMode|subMode|drawMode|accessLevel|mouldSelect)")
set(named "(RunState|ScreenState|MachineMode|SubMode|EditorSource|DrawMode|AccessLevel|MouldSelect)::")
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
# A line without its string and character literals and its // comment.
# (Functions, not macros: a macro would read the escapes in the line again.)
function(mp_bare_code out line)
  string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" bare "${line}")
  string(REGEX REPLACE "'([^'\\\\]|\\\\.)+'" "' '" bare "${bare}")
  string(REGEX REPLACE "//.*$" "" bare "${bare}")
  set(${out} "${bare}" PARENT_SCOPE)
endfunction()
function(mp_report what line)
  string(STRIP "${line}" shown)
  message("${rel}: ${what}: ${shown}")
  math(EXPR n "${found} + 1")
  set(found ${n} PARENT_SCOPE)
endfunction()
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  file(STRINGS ${f} lines REGEX "State|Mode|gSource|accessLevel|mouldSelect|message *\\(|Msg")
  foreach(line IN LISTS lines)
    mp_bare_code(bare "${line}")
    set(what "")
    if(bare MATCHES "(^|[^A-Za-z0-9_])message *\\( *[0-9]")
      set(what "a message asked by its number")
    elseif(bare MATCHES "(^|[^A-Za-z0-9_])(Msg *\\(|static_cast *< *Msg *> *\\(|\\( *Msg *\\)) *[0-9]")
      set(what "a message number made a Msg")
    else()
      foreach(p IN LISTS patterns)
        if(bare MATCHES "${p}")
          set(what "a state code by its number")
          break()
        endif()
      endforeach()
    endif()
    if(what)
      mp_report("${what}" "${line}")
    endif()
  endforeach()

  # The case labels of each switch on a state: a switch whose subject names a
  # state field, or that labels a case by a state's name, names every case.
  # Braces are counted to find where each switch (nested ones too) ends.
  file(STRINGS ${f} switches REGEX "switch *\\(")
  if(NOT switches)
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "[{}]|case |switch *\\(")
  set(depth 0)
  set(open 0) # switches being read; switch k holds start_k, entered_k, state_k, bare_k
  foreach(line IN LISTS lines)
    mp_bare_code(bare "${line}")
    if(bare MATCHES "(^|[^A-Za-z0-9_])switch *\\((.*)\\)")
      math(EXPR open "${open} + 1")
      set(start_${open} ${depth})
      set(entered_${open} FALSE)
      set(bare_${open} "")
      set(state_${open} FALSE)
      if(CMAKE_MATCH_2 MATCHES "(^|[^A-Za-z0-9_])(${fields}|gSource)([^A-Za-z0-9_]|$)")
        set(state_${open} TRUE)
      endif()
    endif()
    if(open GREATER 0)
      if(bare MATCHES "case +${named}")
        set(state_${open} TRUE)
      endif()
      if(bare MATCHES "case +-? *[0-9]+ *:")
        # Kept in a list until the switch ends: its semicolons must not split it.
        string(REPLACE ";" "<semicolon>" kept "${line}")
        list(APPEND bare_${open} "${kept}")
      endif()
    endif()
    string(REGEX MATCHALL "{" opens "${bare}")
    string(REGEX MATCHALL "}" closes "${bare}")
    list(LENGTH opens o)
    list(LENGTH closes c)
    math(EXPR depth "${depth} + ${o} - ${c}")
    # The switch's body has begun once a brace opens after its head.
    if(open GREATER 0 AND o GREATER 0)
      set(entered_${open} TRUE)
    endif()
    while(open GREATER 0)
      if(depth GREATER start_${open})
        break()
      endif()
      if(NOT entered_${open})
        break()
      endif()
      if(state_${open})
        foreach(kept IN LISTS bare_${open})
          string(REPLACE "<semicolon>" ";" b "${kept}")
          mp_report("a state code by its number" "${b}")
        endforeach()
      endif()
      math(EXPR open "${open} - 1")
    endwhile()
  endforeach()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} state code(s) or message(s) by number; use the names of core/panelstates.h "
                      "and the Msg:: names made from the message table")
endif()
message("no state code or message by its number")
