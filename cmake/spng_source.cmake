# libspng compiled from its source tree (DEDOVEZIR_SPNG_SOURCE_DIR, the unpacked source
# package), for targets that have no libspng package: the Windows build of logoimg and the
# WebAssembly module. zlib is compiled from its source tree too when DEDOVEZIR_ZLIB_SOURCE_DIR
# is given (zlib_source.cmake: the WebAssembly module); otherwise it comes from the target's
# own root and is linked in statically, so the Windows tool needs no DLL beside it.
set(DEDOVEZIR_SPNG_SOURCE_DIR "" CACHE PATH "libspng sources for the PNG reader")
set(DEDOVEZIR_ZLIB_SOURCE_DIR "" CACHE PATH "zlib sources for the libspng built from its sources")
if(DEDOVEZIR_ZLIB_SOURCE_DIR AND NOT DEDOVEZIR_SPNG_SOURCE_DIR)
  message(WARNING "DEDOVEZIR_ZLIB_SOURCE_DIR is used only with DEDOVEZIR_SPNG_SOURCE_DIR")
endif()
if(DEDOVEZIR_SPNG_SOURCE_DIR)
  if(NOT EXISTS ${DEDOVEZIR_SPNG_SOURCE_DIR}/spng/spng.c)
    message(FATAL_ERROR "DEDOVEZIR_SPNG_SOURCE_DIR has no spng/spng.c: ${DEDOVEZIR_SPNG_SOURCE_DIR}")
  endif()
  if(DEDOVEZIR_ZLIB_SOURCE_DIR)
    include(${CMAKE_CURRENT_LIST_DIR}/zlib_source.cmake)
    set(DEDOVEZIR_SPNG_ZLIB dedovezir_zlib_source)
  elseif(EMSCRIPTEN)
    # emcc's own zlib is a port that it would download.
    message(FATAL_ERROR "the WebAssembly build takes zlib from DEDOVEZIR_ZLIB_SOURCE_DIR too")
  else()
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    set(DEDOVEZIR_SPNG_ZLIB ZLIB::ZLIB)
  endif()
  add_library(dedovezir_spng_source STATIC ${DEDOVEZIR_SPNG_SOURCE_DIR}/spng/spng.c)
  target_include_directories(dedovezir_spng_source SYSTEM PUBLIC ${DEDOVEZIR_SPNG_SOURCE_DIR}/spng)
  target_compile_definitions(dedovezir_spng_source PUBLIC SPNG_STATIC)
  # Its SIMD filters are for x86 and arm64; elsewhere (WebAssembly) the portable ones, which
  # it would otherwise choose with a note of its own.
  if(EMSCRIPTEN)
    target_compile_definitions(dedovezir_spng_source PRIVATE SPNG_DISABLE_OPT)
  endif()
  # Its own code is not held to this project's warning rules.
  target_compile_options(dedovezir_spng_source PRIVATE -w)
  target_link_libraries(dedovezir_spng_source PUBLIC ${DEDOVEZIR_SPNG_ZLIB})
  set(DEDOVEZIR_SPNG_TARGET dedovezir_spng_source)
endif()
