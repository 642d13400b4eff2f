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

# PNG sources are decoded by the PNG module (cmake/png.cmake), where libspng is found.
if(TARGET dedovezir_png)
  target_link_libraries(logoimg_cli PUBLIC dedovezir_png)
else()
  message(STATUS "libspng not found: logoimg reads bitmap sources only")
endif()

if(WIN32)
  # Paths are char16_t here as in the library and its tests, which link these objects too.
  target_compile_definitions(logoimg_cli PUBLIC LOGOIMG_CHAR16_PATHS)
  # wmain: the arguments arrive as UTF-16.
  target_link_options(logoimg PRIVATE -municode)
endif()
