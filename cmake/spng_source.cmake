# libspng compiled from its source tree (DEDOVEZIR_SPNG_SOURCE_DIR, the unpacked source
# package), for targets that have no libspng package: the Windows build of logoimg. zlib comes
# from the target's own root and is linked in statically, so the tool needs no DLL beside it.
set(DEDOVEZIR_SPNG_SOURCE_DIR "" CACHE PATH "libspng sources for logoimg's PNG reader")
if(DEDOVEZIR_SPNG_SOURCE_DIR)
  if(NOT EXISTS ${DEDOVEZIR_SPNG_SOURCE_DIR}/spng/spng.c)
    message(FATAL_ERROR "DEDOVEZIR_SPNG_SOURCE_DIR has no spng/spng.c: ${DEDOVEZIR_SPNG_SOURCE_DIR}")
  endif()
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  add_library(dedovezir_spng_source STATIC ${DEDOVEZIR_SPNG_SOURCE_DIR}/spng/spng.c)
  target_include_directories(dedovezir_spng_source SYSTEM PUBLIC ${DEDOVEZIR_SPNG_SOURCE_DIR}/spng)
  target_compile_definitions(dedovezir_spng_source PUBLIC SPNG_STATIC)
  # Its own code is not held to this project's warning rules.
  target_compile_options(dedovezir_spng_source PRIVATE -w)
  target_link_libraries(dedovezir_spng_source PUBLIC ZLIB::ZLIB)
  set(DEDOVEZIR_SPNG_TARGET dedovezir_spng_source)
endif()
