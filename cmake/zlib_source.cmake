# zlib compiled from its source tree (DEDOVEZIR_ZLIB_SOURCE_DIR, the unpacked Debian source
# package), for the libspng built by spng_source.cmake where the target has no zlib of its own:
# the WebAssembly module. Defines dedovezir_zlib_source, a static library; what links it sees
# zlib.h and zconf.h alone, never zlib's internal headers.
include_guard(GLOBAL)

if(NOT EXISTS ${DEDOVEZIR_ZLIB_SOURCE_DIR}/inflate.c OR
   NOT EXISTS ${DEDOVEZIR_ZLIB_SOURCE_DIR}/zlib.h)
  message(FATAL_ERROR "DEDOVEZIR_ZLIB_SOURCE_DIR has no zlib.h and inflate.c: ${DEDOVEZIR_ZLIB_SOURCE_DIR}")
endif()

# The library's own files, as its makefile lists them (no contrib, examples or tests).
set(DEDOVEZIR_ZLIB_SOURCES adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c
    gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
list(TRANSFORM DEDOVEZIR_ZLIB_SOURCES PREPEND ${DEDOVEZIR_ZLIB_SOURCE_DIR}/)
add_library(dedovezir_zlib_source STATIC ${DEDOVEZIR_ZLIB_SOURCES})

set(DEDOVEZIR_ZLIB_INCLUDE_DIR ${CMAKE_BINARY_DIR}/zlib-source/include)
foreach(header zlib.h zconf.h)
  configure_file(${DEDOVEZIR_ZLIB_SOURCE_DIR}/${header} ${DEDOVEZIR_ZLIB_INCLUDE_DIR}/${header}
                 COPYONLY)
endforeach()
target_include_directories(dedovezir_zlib_source PRIVATE ${DEDOVEZIR_ZLIB_SOURCE_DIR}
                           SYSTEM INTERFACE ${DEDOVEZIR_ZLIB_INCLUDE_DIR})

# What zlib's configure finds on such a target: unistd.h for the gz* file functions.
include(CheckIncludeFile)
check_include_file(unistd.h DEDOVEZIR_ZLIB_HAVE_UNISTD_H)
if(DEDOVEZIR_ZLIB_HAVE_UNISTD_H)
  target_compile_definitions(dedovezir_zlib_source PRIVATE HAVE_UNISTD_H)
endif()
# Its own code is not held to this project's warning rules.
target_compile_options(dedovezir_zlib_source PRIVATE -w)
