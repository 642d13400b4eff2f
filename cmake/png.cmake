# The PNG module (src/png): PNG files decoded with libspng into the 24-bit bitmap the commands
# read, for logoimg, the Python module and the WebAssembly module; no part of the shared library
# or the DLL. Defines dedovezir_png, which brings DEDOVEZIR_HAVE_SPNG, only where libspng is
# found (for the WebAssembly module: only from the source trees of spng_source.cmake).

# pkg-config describes the host, so a cross build looks for the library in its own root
# instead.
set(DEDOVEZIR_SPNG_TARGET "")
include(${CMAKE_CURRENT_LIST_DIR}/spng_source.cmake)
if(NOT DEDOVEZIR_SPNG_TARGET AND NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(SPNG QUIET IMPORTED_TARGET spng)
    if(SPNG_FOUND)
      set(DEDOVEZIR_SPNG_TARGET PkgConfig::SPNG)
    endif()
  endif()
endif()
if(NOT DEDOVEZIR_SPNG_TARGET)
  find_path(DEDOVEZIR_SPNG_INCLUDE_DIR spng.h)
  find_library(DEDOVEZIR_SPNG_LIBRARY spng)
  if(DEDOVEZIR_SPNG_INCLUDE_DIR AND DEDOVEZIR_SPNG_LIBRARY)
    add_library(dedovezir_spng INTERFACE)
    target_include_directories(dedovezir_spng INTERFACE ${DEDOVEZIR_SPNG_INCLUDE_DIR})
    target_link_libraries(dedovezir_spng INTERFACE ${DEDOVEZIR_SPNG_LIBRARY})
    set(DEDOVEZIR_SPNG_TARGET dedovezir_spng)
  endif()
endif()

if(DEDOVEZIR_SPNG_TARGET)
  file(GLOB PNG_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/png/*.cpp)
  add_library(dedovezir_png STATIC ${PNG_SOURCES})
  target_include_directories(dedovezir_png PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(dedovezir_png PUBLIC ${DEDOVEZIR_SPNG_TARGET})
  target_compile_definitions(dedovezir_png PUBLIC DEDOVEZIR_HAVE_SPNG)
endif()
