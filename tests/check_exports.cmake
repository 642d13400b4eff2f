# Checks that the shared library's dynamic symbol table holds the four commands and nothing
# else. Run as: cmake -DLIBRARY=<path> -DNM=<nm> -P check_exports.cmake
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
list(SORT names)
set(expected QORLogoImgBrightness QORLogoImgExtractPix QORLogoImgProc QORLogoImgReSize)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "unexpected exports: ${names}")
endif()
