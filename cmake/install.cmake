# What `cmake --install` puts in place: the public header, the library, the logoimg tool,
# and on Linux a CMake package, a pkg-config file and the manual page.
#
#   include/dedovezir/logo_api.h       consumers write #include <logo_api.h> with
#                                      -I<prefix>/include/dedovezir, as in the build tree
#   lib/libdedovezir.so.VERSION        SONAME libdedovezir.so.1 (the major version)
#   lib/cmake/dedovezir/               find_package(dedovezir CONFIG): dedovezir::dedovezir
#   lib/pkgconfig/dedovezir.pc
#   bin/logoimg, share/man/man1/logoimg.1
#
# Components: Runtime (the library), Tools (logoimg), Development (header, link name, package
# files), Documentation (manual page).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DEDOVEZIR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/dedovezir)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/src/api/logo_api.h
        DESTINATION ${DEDOVEZIR_INSTALL_INCLUDEDIR} COMPONENT Development)

if(NOT WIN32)
  # The ABI is the four exports and the parameter record: the major version names it.
  set_target_properties(dedovezir PROPERTIES VERSION ${PROJECT_VERSION}
                                             SOVERSION ${PROJECT_VERSION_MAJOR})

  install(TARGETS dedovezir EXPORT dedovezirTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
                  NAMELINK_COMPONENT Development
          INCLUDES DESTINATION ${DEDOVEZIR_INSTALL_INCLUDEDIR})

  set(DEDOVEZIR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/dedovezir)
  install(EXPORT dedovezirTargets NAMESPACE dedovezir:: FILE dedovezirTargets.cmake
          DESTINATION ${DEDOVEZIR_CMAKE_DIR} COMPONENT Development)
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/dedovezirConfig.cmake.in
                                ${CMAKE_CURRENT_BINARY_DIR}/dedovezirConfig.cmake
                                INSTALL_DESTINATION ${DEDOVEZIR_CMAKE_DIR})
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/dedovezirConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dedovezirConfig.cmake
                ${CMAKE_CURRENT_BINARY_DIR}/dedovezirConfigVersion.cmake
          DESTINATION ${DEDOVEZIR_CMAKE_DIR} COMPONENT Development)

  # The .pc file gets its prefix at install time, so that it names the prefix actually
  # installed to (`cmake --install --prefix` included), not the one configured.
  foreach(kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
      set(PC_${kind} "${CMAKE_INSTALL_${kind}}")
    elseif(kind STREQUAL "LIBDIR")
      set(PC_${kind} "\${exec_prefix}/${CMAKE_INSTALL_${kind}}")
    else()
      set(PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
  endforeach()
  set(PC_VERSION ${PROJECT_VERSION})
  set(PC_PREFIX "@PC_PREFIX@")
  set(DEDOVEZIR_PC_FILE ${CMAKE_CURRENT_BINARY_DIR}/dedovezir.pc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/dedovezir.pc.in ${DEDOVEZIR_PC_FILE}.in @ONLY)
  install(CODE "
    set(PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${DEDOVEZIR_PC_FILE}.in\" \"${DEDOVEZIR_PC_FILE}\" @ONLY)
  " COMPONENT Development)
  install(FILES ${DEDOVEZIR_PC_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT Development)

  if(TARGET logoimg)
    # The tool carries the library's code itself (CMakeLists.txt), so it needs no run path.
    install(TARGETS logoimg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
    install(FILES ${DEDOVEZIR_MAN_PAGE}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Documentation)
  endif()
else()
  # DEDOVEZIR.dll, its import library, and the module definition that fixes the ordinals
  # for hosts that link by ordinal.
  install(TARGETS dedovezir
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  if(DEDOVEZIR_MODULE_DEFINITION)
    install(FILES ${DEDOVEZIR_MODULE_DEFINITION} DESTINATION ${CMAKE_INSTALL_LIBDIR}
            RENAME DEDOVEZIR.def COMPONENT Development)
  endif()
  if(TARGET logoimg)
    install(TARGETS logoimg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  endif()
endif()

if(TARGET dedovezir_print)
  include(${CMAKE_CURRENT_LIST_DIR}/print_install.cmake)
endif()
