# The C interface's calls are the same three times: declared in the header, listed in the
# Windows module definition, and exported by the shared library (nothing else of it).
#   cmake -DLIBRARY=<libdedovezir-print.so> -DNM=<nm> -DHEADER=<print.h> -DDEF=<.def> -P ...
include(${CMAKE_CURRENT_LIST_DIR}/../exported_symbols.cmake)
read_exported_symbols(${NM} ${LIBRARY} exported)

file(READ ${HEADER} header)
string(REGEX MATCHALL "DEDOVEZIR_CALL[ \n]+(dedovezir_[a-z_]+)\\(" calls "${header}")
set(declared "")
foreach(call ${calls})
  string(REGEX REPLACE "DEDOVEZIR_CALL[ \n]+(dedovezir_[a-z_]+)\\(" "\\1" name "${call}")
  list(APPEND declared "${name}")
endforeach()

file(STRINGS ${DEF} entries REGEX "^  dedovezir_")
set(listed "")
foreach(entry ${entries})
  string(REGEX REPLACE "^  (dedovezir_[a-z_]+)@[0-9]+.*" "\\1" name "${entry}")
  list(APPEND listed "${name}")
endforeach()

foreach(list exported declared listed)
  list(SORT ${list})
endforeach()
if(NOT exported STREQUAL declared OR NOT listed STREQUAL declared)
  message(FATAL_ERROR "the calls differ:\n  header: ${declared}\n  library: ${exported}\n"
                      "  module definition: ${listed}")
endif()
list(LENGTH declared count)
message(STATUS "${count} calls in the header, the library and the module definition")
