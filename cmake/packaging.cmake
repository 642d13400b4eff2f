# Release packages, made by CPack from the install rules (scripts/package makes both):
#
#   Linux, Debian packages, one per component group:
#     libdedovezir1      the shared library with its SONAME          (Runtime)
#     libdedovezir-print1  the C interface's shared library           (PrintRuntime)
#     libdedovezir-dev   headers, link names, CMake and pkg-config files (Development)
#     logoimg            the tool and its manual page                (Tools, Documentation)
#   Windows, the mingw and mingw64 builds: one zip each (win32, win64) with the DLL, its
#   import library and module definition, the header, logoimg.exe and the documents, with
#   every file the documents link to.
#
# The version is the project's; the package files are named with it.

set(CPACK_PACKAGE_NAME dedovezir)
set(CPACK_PACKAGE_VENDOR DEDOVEZIR)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(DEDOVEZIR_PACKAGE_CONTACT "DEDOVEZIR developers <dedovezir@example.org>" CACHE STRING
    "Maintainer named in the packages")
set(CPACK_PACKAGE_CONTACT ${DEDOVEZIR_PACKAGE_CONTACT})
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

set(DEDOVEZIR_DOCS ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME dedovezir-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME dedovezir-${PROJECT_VERSION}-win32)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # One archive with every component.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

  install(FILES ${DEDOVEZIR_DOCS} ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION .
          COMPONENT Documentation)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/docs/api.md ${CMAKE_CURRENT_SOURCE_DIR}/docs/windows.md
                ${CMAKE_CURRENT_SOURCE_DIR}/docs/c-api.md ${CMAKE_CURRENT_SOURCE_DIR}/docs/dotnet.md
          DESTINATION docs COMPONENT Documentation)
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/docs/images DESTINATION docs
          COMPONENT Documentation)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/examples/convert.c
                ${CMAKE_CURRENT_SOURCE_DIR}/examples/print_stream.c DESTINATION examples
          COMPONENT Documentation)
  # What the documents link to (the printer and Python notes, the architecture, the
  # benchmarks ...), at the same places, so that no link in the zip leads outside it; and
  # the manual page of logoimg.exe.
  include(${CMAKE_CURRENT_LIST_DIR}/linked_documents.cmake)
  dedovezir_linked_documents(DEDOVEZIR_LINKED README.md CHANGELOG.md docs/api.md docs/windows.md)
  foreach(document IN LISTS DEDOVEZIR_LINKED)
    get_filename_component(folder ${document} DIRECTORY)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${document} DESTINATION ./${folder}
            COMPONENT Documentation)
  endforeach()
  install(FILES ${DEDOVEZIR_MAN_PAGE} DESTINATION docs COMPONENT Documentation)
  # Code linked into logoimg.exe comes with its own licence, which travels with it.
  if(DEDOVEZIR_SPNG_SOURCE_DIR)
    install(FILES ${DEDOVEZIR_SPNG_SOURCE_DIR}/LICENSE DESTINATION licenses
            RENAME libspng.txt COMPONENT Tools)
  endif()
  set(DEDOVEZIR_ZLIB_LICENSE "" CACHE FILEPATH "Licence of the zlib linked into logoimg.exe")
  if(DEDOVEZIR_ZLIB_LICENSE)
    install(FILES ${DEDOVEZIR_ZLIB_LICENSE} DESTINATION licenses RENAME zlib.txt
            COMPONENT Tools)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  set(CPACK_COMPONENT_RUNTIME_GROUP lib)
  set(CPACK_COMPONENT_DEVELOPMENT_GROUP dev)
  set(CPACK_COMPONENT_PRINTRUNTIME_GROUP printlib)
  set(CPACK_COMPONENT_TOOLS_GROUP tools)
  set(CPACK_COMPONENT_DOCUMENTATION_GROUP tools)
  # The .pc file takes its prefix at install time: the package's, not the staging directory.
  set(CPACK_SET_DESTDIR ON)

  # Native packages, versioned as the project: its own CHANGELOG.md is their changelog.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies on shared libraries are computed by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  set(DEDOVEZIR_DEB_LIB libdedovezir${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${DEDOVEZIR_DEB_LIB})
  set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIB_PACKAGE_MULTIARCH same)
  # A shlibs file for the packages built against it, and the ldconfig trigger.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
  string(CONCAT CPACK_DEBIAN_LIB_DESCRIPTION
      "logo pictures for one- and two-colour printers\n"
      "DEDOVEZIR reads classic Windows bitmaps, brings them to a printer's size,\n"
      "corrects brightness and levels, halftones and thresholds them, and writes\n"
      "1-bit or 8-bit logo bitmaps, through four C functions. This package holds\n"
      "the shared library.")

  set(DEDOVEZIR_DEB_PRINT_LIB libdedovezir-print${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_PRINTLIB_PACKAGE_NAME ${DEDOVEZIR_DEB_PRINT_LIB})
  set(CPACK_DEBIAN_PRINTLIB_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PRINTLIB_PACKAGE_MULTIARCH same)
  set(CPACK_DEBIAN_PRINTLIB_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
  string(CONCAT CPACK_DEBIAN_PRINTLIB_DESCRIPTION
      "logo pictures and printer streams in memory, for C and other languages\n"
      "The C interface of DEDOVEZIR: bitmap and PNG pictures in memory become\n"
      "logo bitmaps (with every halftone method) and ESC/POS, Star, ZPL, TSPL,\n"
      "EPL2 and CPCL printer streams; resize, brightness and colour keys too.\n"
      "Its header is <dedovezir/print.h> in libdedovezir-dev.")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libdedovezir-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
      "${DEDOVEZIR_DEB_LIB} (= ${PROJECT_VERSION}), ${DEDOVEZIR_DEB_PRINT_LIB} (= ${PROJECT_VERSION})")
  string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
      "logo pictures for one- and two-colour printers (development files)\n"
      "The C headers logo_api.h and dedovezir/print.h, the link names, a CMake\n"
      "package (find_package(dedovezir): dedovezir::dedovezir, dedovezir::print)\n"
      "and pkg-config files (dedovezir, dedovezir-print) for programs that use\n"
      "the DEDOVEZIR libraries.")

  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME logoimg)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
  string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
      "prepare logo pictures for one- and two-colour printers\n"
      "logoimg converts, resizes, brightens and colour-keys bitmap and PNG\n"
      "pictures into the 1-bit and 8-bit logo bitmaps that receipt and label\n"
      "printers take, or into the printer's own command stream: logo --printer\n"
      "and encode write ESC/POS (raster, column, graphics, stored logos), Star,\n"
      "ZPL, TSPL, EPL2 or CPCL, and nv-print the command that prints a logo\n"
      "stored in the printer. It carries the DEDOVEZIR library's code itself.")

  # Each package's copyright file, in Debian's machine-readable form; the tool's names the
  # libraries it reads PNG files with. Packages only, as the changelog below.
  foreach(pair "Runtime;${DEDOVEZIR_DEB_LIB};copyright" "Development;libdedovezir-dev;copyright"
               "PrintRuntime;${DEDOVEZIR_DEB_PRINT_LIB};copyright-print"
               "Tools;logoimg;copyright-logoimg")
    list(GET pair 0 component)
    list(GET pair 1 package)
    list(GET pair 2 file)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/${file}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} RENAME copyright
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()

  # Each package's changelog, in Debian's form, from the newest section of CHANGELOG.md.
  # Excluded from a plain `cmake --install`: only the packages, which install component by
  # component, take it.
  find_program(DEDOVEZIR_GZIP gzip)
  find_program(DEDOVEZIR_DATE date)
  if(DEDOVEZIR_GZIP AND DEDOVEZIR_DATE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md DEDOVEZIR_CHANGES)
    set(entry "")
    set(day "")
    foreach(line IN LISTS DEDOVEZIR_CHANGES)
      if(line MATCHES "^## ([0-9.]+) \\(([0-9-]+)\\)$")
        if(day)
          break()
        endif()
        if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
          message(FATAL_ERROR "CHANGELOG.md: the newest section is ${CMAKE_MATCH_1}, "
                              "the project is ${PROJECT_VERSION}")
        endif()
        set(day ${CMAKE_MATCH_2})
      elseif(day AND line MATCHES "^- (.*)")
        string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
      elseif(day AND line MATCHES "^  +(.*)")
        string(APPEND entry "    ${CMAKE_MATCH_1}\n")
      elseif(day AND line MATCHES "^[^ ].*")
        string(APPEND entry "  * ${line}\n")
      endif()
    endforeach()
    if(NOT day)
      message(FATAL_ERROR "CHANGELOG.md has no section '## ${PROJECT_VERSION} (YYYY-MM-DD)'")
    endif()
    execute_process(COMMAND ${DEDOVEZIR_DATE} -u -R -d "${day} 00:00:00"
                    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
    file(WRITE ${changelog}.new "dedovezir (${PROJECT_VERSION}) stable; urgency=medium\n\n"
                                "${entry}\n -- ${CPACK_PACKAGE_CONTACT}  ${stamp}\n")
    configure_file(${changelog}.new ${changelog} COPYONLY)
    execute_process(COMMAND ${DEDOVEZIR_GZIP} -9 -n -c ${changelog}
                    OUTPUT_FILE ${changelog}.gz COMMAND_ERROR_IS_FATAL ANY)
    foreach(pair "Runtime;${DEDOVEZIR_DEB_LIB}" "Development;libdedovezir-dev"
                 "PrintRuntime;${DEDOVEZIR_DEB_PRINT_LIB}"
                 "Tools;logoimg")
      list(GET pair 0 component)
      list(GET pair 1 package)
      install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
              RENAME changelog.gz COMPONENT ${component} EXCLUDE_FROM_ALL)
    endforeach()
  endif()
endif()

include(CPack)
