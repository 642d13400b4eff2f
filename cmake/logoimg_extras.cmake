# The logoimg commands live in an object library, so that the tests can link them against
# the testable library while the tool links the shipped one; main.cpp alone makes the tool.
set(LOGOIMG_CLI_SOURCES ${LOGOIMG_SOURCES})
list(FILTER LOGOIMG_CLI_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(logoimg_cli OBJECT ${LOGOIMG_CLI_SOURCES})
# The tool takes the public header, and the library's header-only text conversion.
target_include_directories(logoimg_cli PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tools/logoimg
                                              ${CMAKE_CURRENT_SOURCE_DIR}/src/api
                                              ${CMAKE_CURRENT_SOURCE_DIR}/src)
set_property(TARGET logoimg PROPERTY SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools/logoimg/main.cpp)
target_link_libraries(logoimg PRIVATE logoimg_cli)
target_link_libraries(logoimg_cli PUBLIC dedovezir_printer)

# PNG sources are decoded with libspng. pkg-config describes the host, so a cross build
# looks for the library in its own root instead.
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
  target_link_libraries(logoimg_cli PUBLIC ${DEDOVEZIR_SPNG_TARGET})
  target_compile_definitions(logoimg_cli PUBLIC DEDOVEZIR_HAVE_SPNG)
else()
  message(STATUS "libspng not found: logoimg reads bitmap sources only")
endif()

if(WIN32)
  # Paths are char16_t here as in the library and its tests, which link these objects too.
  target_compile_definitions(logoimg_cli PUBLIC LOGOIMG_CHAR16_PATHS)
  # wmain: the arguments arrive as UTF-16.
  target_link_options(logoimg PRIVATE -municode)
endif()
