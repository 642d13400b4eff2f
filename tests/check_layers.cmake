# Fails when an include under src/ points up the layers or sideways between two folders of one
# layer. A folder may include its own files and those of folders of a lower rank. A folder
# missing from the table is a consumer at the top (it may include any layer, and nothing may
# include it).
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
set(rank_platform 0)
set(rank_bitmap 1)
set(rank_tone 2)
set(rank_halftone 2)
set(rank_extract 2)
set(rank_printer 2)
set(rank_png 2)
set(rank_api 3)
set(rank_wasm 4)

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src"
     "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.c" "${SOURCE_DIR}/src/*.cpp")
set(problems "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" from "${file}")
  file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    if(NOT target MATCHES "/")
      continue()  # beside the including file
    endif()
    string(REGEX MATCH "^[^/]+" to "${target}")
    if(to STREQUAL from OR NOT DEFINED rank_${from})
      continue()
    endif()
    if(NOT DEFINED rank_${to})
      string(APPEND problems "\n  src/${file} includes ${target}, which no layer may include")
    elseif(NOT rank_${to} LESS rank_${from})
      string(APPEND problems "\n  src/${file} includes ${target}: ${from} is not above ${to}")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes that do not point down:${problems}")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include points down")
