# Fails when an include points up the layers or sideways between two folders of one layer,
# or when a front end reaches past the host layer.
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
#
# Under src/, a folder may include its own files and those of folders of a lower rank; a
# folder missing from the table may not be included by any layer. The front ends (the tool,
# the bindings, the WebAssembly glue, the C interface) include their own files, the host layer and the public
# header, nothing else of the library.
set(rank_platform 0)
set(rank_bitmap 1)
set(rank_tone 2)
set(rank_halftone 2)
set(rank_extract 2)
set(rank_printer 2)
set(rank_png 2)
set(rank_api 3)
set(rank_host 4)

set(problems "")
set(count 0)

# The quoted includes of `file`, one per list entry.
function(quoted_includes file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(targets "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    list(APPEND targets "${target}")
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE layered RELATIVE "${SOURCE_DIR}/src"
     "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.c" "${SOURCE_DIR}/src/*.cpp")
list(FILTER layered EXCLUDE REGEX "^(wasm|print_api)/")
foreach(file IN LISTS layered)
  math(EXPR count "${count} + 1")
  string(REGEX MATCH "^[^/]+" from "${file}")
  quoted_includes("${SOURCE_DIR}/src/${file}" targets)
  foreach(target IN LISTS targets)
    if(NOT target MATCHES "/")
      continue()  # beside the including file
    endif()
    string(REGEX MATCH "^[^/]+" to "${target}")
    if(to STREQUAL from)
      continue()
    endif()
    if(NOT DEFINED rank_${to})
      string(APPEND problems "\n  src/${file} includes ${target}, which no layer may include")
    elseif(NOT DEFINED rank_${from} OR NOT rank_${to} LESS rank_${from})
      string(APPEND problems "\n  src/${file} includes ${target}: ${from} is not above ${to}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE front_ends RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/tools/*.h" "${SOURCE_DIR}/tools/*.c" "${SOURCE_DIR}/tools/*.cpp"
     "${SOURCE_DIR}/bindings/*.h" "${SOURCE_DIR}/bindings/*.c" "${SOURCE_DIR}/bindings/*.cpp"
     "${SOURCE_DIR}/src/wasm/*.h" "${SOURCE_DIR}/src/wasm/*.c" "${SOURCE_DIR}/src/wasm/*.cpp"
     "${SOURCE_DIR}/src/print_api/*.h" "${SOURCE_DIR}/src/print_api/*.cpp")
foreach(file IN LISTS front_ends)
  math(EXPR count "${count} + 1")
  quoted_includes("${SOURCE_DIR}/${file}" targets)
  foreach(target IN LISTS targets)
    if(NOT target MATCHES "/" OR target MATCHES "^host/" OR target STREQUAL "api/logo_api.h")
      continue()
    endif()
    string(APPEND problems "\n  ${file} includes ${target}: a front end goes through src/host")
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes that do not point down:${problems}")
endif()
message(STATUS "${count} files, every include points down")
