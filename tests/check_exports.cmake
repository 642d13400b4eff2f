# Checks that the shared library's dynamic symbol table holds the four commands and nothing
# else. Run as: cmake -DLIBRARY=<path> -DNM=<nm> -P check_exports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/exported_symbols.cmake)
read_exported_symbols(${NM} ${LIBRARY} names)
list(SORT names)
set(expected QORLogoImgBrightness QORLogoImgExtractPix QORLogoImgProc QORLogoImgReSize)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "unexpected exports: ${names}")
endif()
