# The Windows library, 32- or 64-bit: DEDOVEZIR.dll with its fixed export table, importing
# nothing but the kernel and the C runtime, and the programs that test it under Windows.

# Paths are char16_t inside the library, as on every platform, so that the same sources and
# tests build everywhere; the exported functions take the same code units as wchar_t.
foreach(target dedovezir_core dedovezir_platform dedovezir_platform_faulty)
  target_compile_definitions(${target} PRIVATE LOGOIMG_CHAR16_PATHS)
endforeach()
target_compile_definitions(dedovezir_testable PUBLIC LOGOIMG_CHAR16_PATHS)

# A DLL's export table and import library from its module definition DEF, which names the
# decorated __stdcall symbols of 32-bit x86 (the link strips the decoration, --kill-at).
# x86-64 decorates nothing: there the definition is DEF without the decorations, written
# into the build folder. Either way the table holds the plain names at DEF's ordinals, and
# the import library, made from the definition, resolves the names that a host's compiler
# emits. The compiler runtime (and the threads library behind thread_local) is linked in, so
# that the DLL needs no runtime DLLs beside it. OUT: the definition used, which the zip
# ships.
find_program(DEDOVEZIR_DLLTOOL NAMES ${CMAKE_DLLTOOL} i686-w64-mingw32-dlltool dlltool REQUIRED)
function(dedovezir_module_definition target def out)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    get_filename_component(name ${def} NAME)
    set(used ${CMAKE_CURRENT_BINARY_DIR}/x86_64/${name})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    file(READ ${def} text)
    string(REGEX REPLACE "([A-Za-z_][A-Za-z0-9_]*)@[0-9]+" "\\1" text "${text}")
    file(WRITE ${used}.new "; Made from ${name} for x86-64, where names carry no decoration.\n"
                           "${text}")
    configure_file(${used}.new ${used} COPYONLY)
    set(kill_at "")
  else()
    set(used ${def})
    set(kill_at --kill-at)
  endif()
  target_sources(${target} PRIVATE ${used})
  target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -static
                      $<$<BOOL:${kill_at}>:-Wl,--kill-at>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${DEDOVEZIR_DLLTOOL} ${kill_at} -d ${used} -D $<TARGET_FILE_NAME:${target}>
            -l $<TARGET_LINKER_FILE:${target}>
    VERBATIM)
  set(${out} ${used} PARENT_SCOPE)
endfunction()

set_target_properties(dedovezir PROPERTIES OUTPUT_NAME DEDOVEZIR PREFIX "")
dedovezir_module_definition(dedovezir ${CMAKE_CURRENT_SOURCE_DIR}/src/api/DEDOVEZIR.def
                            DEDOVEZIR_MODULE_DEFINITION)

if(DEDOVEZIR_BUILD_TESTS)
  # The host program loads the DLL at run time, by name and by ordinal, and runs every
  # command on a manifest of inputs.
  add_executable(dedovezir_host_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/host_test.cpp)
  # The public header, and the header-only text conversion (platform/utf16.h).
  target_include_directories(dedovezir_host_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/api
                                                         ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_options(dedovezir_host_test PRIVATE -static-libgcc -static-libstdc++
                      -static)
  add_dependencies(dedovezir_host_test dedovezir)

  # A C host linked against the import library.
  add_executable(dedovezir_link_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/link_test.c)
  target_link_libraries(dedovezir_link_test PRIVATE dedovezir)
  target_link_options(dedovezir_link_test PRIVATE -static-libgcc -static)

  # GoogleTest from source, built by the cross compiler.
  if(NOT TARGET GTest::gtest)
    set(DEDOVEZIR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${DEDOVEZIR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
    # It defines GTest::gtest and GTest::gtest_main itself. Its own sources are not held to
    # this project's warning rules.
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)
  endif()
endif()

# Unit test files built for POSIX alone, with what they use. Every other test file is built
# and run under Windows too.
set(DEDOVEZIR_POSIX_ONLY_TESTS
  tests/api/hostile_input_test.cpp  # geteuid, NAME_MAX and POSIX directory permissions
  tests/platform/file_io_posix_test.cpp  # permission bits, symbolic links, fork, setrlimit
)

# The cross compiler reports -Wshadow inside GoogleTest's parameterised-test macros (the
# native one does not); the native build holds the test code to the warning, so here it
# stays a warning and is not an error. Both need the test target, which exists once tests/
# is processed.
function(dedovezir_adapt_windows_tests)
  if(TARGET dedovezir_tests)
    target_compile_options(dedovezir_tests PRIVATE -Wno-error=shadow)
    foreach(file IN LISTS DEDOVEZIR_POSIX_ONLY_TESTS)
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${file}
        DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL dedovezir_adapt_windows_tests)
