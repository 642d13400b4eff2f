# The project version (project(VERSION) in CMakeLists.txt) is the only one: logoimg prints it,
# the manual page and the Windows version resources carry it, and the installed package files
# (install.cmake, packaging.cmake) take it from there too.

if(TARGET logoimg_cli)
  target_compile_definitions(logoimg_cli PUBLIC DEDOVEZIR_VERSION="${PROJECT_VERSION}")
endif()

# The manual page with the version in its title line.
set(DEDOVEZIR_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/logoimg.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/docs/logoimg.1)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/docs/logoimg.1 DEDOVEZIR_MAN_TEXT)
string(REGEX REPLACE "^(\\.TH [^\n]*)\"dedovezir[^\"]*\"" "\\1\"dedovezir ${PROJECT_VERSION}\""
       DEDOVEZIR_MAN_TEXT "${DEDOVEZIR_MAN_TEXT}")
file(WRITE ${DEDOVEZIR_MAN_PAGE}.new "${DEDOVEZIR_MAN_TEXT}")
configure_file(${DEDOVEZIR_MAN_PAGE}.new ${DEDOVEZIR_MAN_PAGE} COPYONLY)
# Distribution packages install manual pages compressed (no time stamp, so the bytes repeat).
option(DEDOVEZIR_COMPRESS_MAN_PAGE "Install the manual page gzip-compressed" OFF)
if(DEDOVEZIR_COMPRESS_MAN_PAGE)
  find_program(DEDOVEZIR_GZIP gzip REQUIRED)
  execute_process(COMMAND ${DEDOVEZIR_GZIP} -9 -n -c ${DEDOVEZIR_MAN_PAGE}
                  OUTPUT_FILE ${DEDOVEZIR_MAN_PAGE}.gz COMMAND_ERROR_IS_FATAL ANY)
  set(DEDOVEZIR_MAN_PAGE ${DEDOVEZIR_MAN_PAGE}.gz)
endif()

# Windows version resources: what Explorer's properties show, and what installers compare.
if(WIN32)
  enable_language(RC)
  function(dedovezir_version_resource target filename filetype description)
    set(DEDOVEZIR_RC_NAME ${target})
    set(DEDOVEZIR_RC_FILENAME ${filename})
    set(DEDOVEZIR_RC_FILETYPE ${filetype})
    set(DEDOVEZIR_RC_DESCRIPTION ${description})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
  endfunction()
  dedovezir_version_resource(dedovezir DEDOVEZIR.dll VFT_DLL
                             "Logo pictures for one- and two-colour printing")
  if(TARGET dedovezir_print)
    dedovezir_version_resource(dedovezir_print DEDOVEZIR_PRINT.dll VFT_DLL
                               "Logo pictures and printer streams in memory")
  endif()
  if(TARGET logoimg)
    dedovezir_version_resource(logoimg logoimg.exe VFT_APP
                               "logoimg: logo pictures for one- and two-colour printing")
  endif()
endif()
