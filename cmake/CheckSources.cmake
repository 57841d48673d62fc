# mp_check_sources(<var> <source tree> <folder>...): the .cpp and .h files
# under those folders, for the source checks run with cmake -P.
function(mp_check_sources var root)
  set(globs)
  foreach(dir ${ARGN})
    list(APPEND globs ${root}/${dir}/*.cpp ${root}/${dir}/*.h)
  endforeach()
  file(GLOB_RECURSE files ${globs})
  set(${var} ${files} PARENT_SCOPE)
endfunction()
