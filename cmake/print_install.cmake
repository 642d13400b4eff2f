# What `cmake --install` puts in place of the C interface (src/print_api), beside the four
# exports' library:
#
#   include/dedovezir/print.h          consumers write #include <dedovezir/print.h> with
#                                      -I<prefix>/include
#   lib/libdedovezir-print.so.VERSION  SONAME libdedovezir-print.so.1
#   lib/cmake/dedovezir/               find_package(dedovezir CONFIG): dedovezir::print
#   lib/pkgconfig/dedovezir-print.pc
#   Windows: bin/DEDOVEZIR_PRINT.dll, lib/libDEDOVEZIR_PRINT.dll.a, lib/DEDOVEZIR_PRINT.def
#
# Components: PrintRuntime (the library; a Debian package of its own, as its SONAME asks),
# Development (header, link name, package files).

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/src/print_api/dedovezir/print.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dedovezir COMPONENT Development)

if(NOT WIN32)
  install(TARGETS dedovezir_print EXPORT dedovezirTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT PrintRuntime
                  NAMELINK_COMPONENT Development)

  # The prefix at install time, as for dedovezir.pc (install.cmake).
  set(DEDOVEZIR_PRINT_PC_FILE ${CMAKE_CURRENT_BINARY_DIR}/dedovezir-print.pc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/dedovezir-print.pc.in ${DEDOVEZIR_PRINT_PC_FILE}.in
                 @ONLY)
  install(CODE "
    set(PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${DEDOVEZIR_PRINT_PC_FILE}.in\" \"${DEDOVEZIR_PRINT_PC_FILE}\" @ONLY)
  " COMPONENT Development)
  install(FILES ${DEDOVEZIR_PRINT_PC_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT Development)
else()
  install(TARGETS dedovezir_print
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT PrintRuntime
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  install(FILES ${DEDOVEZIR_PRINT_DEFINITION}
          DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()

# The .NET binding travels in the zip: its sources and example (docs/dotnet.md), and the
# assembly itself where Mono's C# compiler is found.
if(WIN32)
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/bindings/dotnet/Dedovezir
                    ${CMAKE_CURRENT_SOURCE_DIR}/bindings/dotnet/example
          DESTINATION dotnet COMPONENT Development)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/bindings/dotnet/Dedovezir/Dedovezir.Print.dll.config
          DESTINATION dotnet COMPONENT Development)
  find_program(DEDOVEZIR_MCS mcs)
  if(DEDOVEZIR_MCS)
    file(GLOB DEDOVEZIR_DOTNET_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/bindings/dotnet/Dedovezir/*.cs)
    set(DEDOVEZIR_DOTNET_ASSEMBLY ${CMAKE_CURRENT_BINARY_DIR}/dotnet/Dedovezir.Print.dll)
    add_custom_command(OUTPUT ${DEDOVEZIR_DOTNET_ASSEMBLY}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/dotnet
      COMMAND ${DEDOVEZIR_MCS} -target:library -warnaserror -out:${DEDOVEZIR_DOTNET_ASSEMBLY}
              ${DEDOVEZIR_DOTNET_SOURCES}
      DEPENDS ${DEDOVEZIR_DOTNET_SOURCES} VERBATIM)
    add_custom_target(dedovezir_dotnet ALL DEPENDS ${DEDOVEZIR_DOTNET_ASSEMBLY})
    install(FILES ${DEDOVEZIR_DOTNET_ASSEMBLY} DESTINATION dotnet COMPONENT Development)
  endif()
endif()
