# The names a shared library exports (its dynamic symbol table's defined symbols), for the
# export checks. Included by them; sets OUT_VAR in the caller's scope.
function(read_exported_symbols NM LIBRARY OUT_VAR)
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[^ \n]+\n" lines "${symbols}")
  set(names "")
  foreach(line ${lines})
    string(STRIP "${line}" name)
    list(APPEND names "${name}")
  endforeach()
  set(${OUT_VAR} "${names}" PARENT_SCOPE)
endfunction()
