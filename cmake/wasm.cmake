# The WebAssembly build (the wasm preset): the library's code compiled with emcc into one
# JavaScript module, and the preview page beside it, in ${CMAKE_BINARY_DIR}/web:
#
#   dedovezir.mjs        the API that programs import (src/wasm/dedovezir.mjs)
#   dedovezir_wasm.mjs   the loader that emcc generates, and dedovezir_wasm.wasm
#   package.json         so that the folder installs with npm as "dedovezir"
#   index.html, ...      the preview page (web/)
#
# The four exports run unchanged for dz.run: the module writes the source into the in-memory
# file system, calls the export, and reads the destination back. The wrappers run the host
# layer's jobs on bytes in memory through src/wasm/host_calls.cpp.

set(DEDOVEZIR_WEB_DIR ${CMAKE_BINARY_DIR}/web)

# A shared library silently becomes static under emcc: the module is an executable target.
# dedovezir_host brings the printer streams and, where the build has dedovezir_png, PNG
# sources.
add_executable(dedovezir_wasm $<TARGET_OBJECTS:dedovezir_core>
                              $<TARGET_OBJECTS:dedovezir_platform>
                              ${CMAKE_CURRENT_SOURCE_DIR}/src/wasm/host_calls.cpp)
target_include_directories(dedovezir_wasm PRIVATE src)
target_link_libraries(dedovezir_wasm PRIVATE dedovezir_host)
# The host layer and the printer encoder catch a failed allocation; emcc drops catch blocks
# unless told not to.
set(DEDOVEZIR_WASM_CATCH -sDISABLE_EXCEPTION_CATCHING=0)
foreach(catching dedovezir_host dedovezir_printer dedovezir_wasm)
  if(TARGET ${catching})
    target_compile_options(${catching} PRIVATE ${DEDOVEZIR_WASM_CATCH})
  endif()
endforeach()
set_target_properties(dedovezir_wasm PROPERTIES
  OUTPUT_NAME dedovezir_wasm SUFFIX .mjs RUNTIME_OUTPUT_DIRECTORY ${DEDOVEZIR_WEB_DIR})
target_link_options(dedovezir_wasm PRIVATE
  # One loader for the browser and for Node: under Node the wrapper reads the .wasm itself
  # and hands it over, so the loader never reaches for fetch or require.
  -sENVIRONMENT=web
  -sMODULARIZE=1
  -sEXPORT_ES6=1
  -sEXPORT_NAME=createDedovezirWasm
  # Without growth a large picture aborts the instance; with it a failed allocation is the
  # library's memory status, as natively.
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  ${DEDOVEZIR_WASM_CATCH}
  # The four exports for dz.run; the calls of host_calls.cpp for everything else.
  "-sEXPORTED_FUNCTIONS=_QORLogoImgProc,_QORLogoImgReSize,_QORLogoImgBrightness,\
_QORLogoImgExtractPix,_DedovezirBeginCall,_DedovezirCallInput,_DedovezirCallStatus,\
_DedovezirCallMessage,_DedovezirCallField,_DedovezirCallBytes,_DedovezirCallLength,\
_DedovezirEndCall,_DedovezirChoosePrinter,_DedovezirSetPrinterOption,\
_DedovezirCheckPrintColors,_DedovezirCheckSecondColor,_DedovezirParseColor,\
_DedovezirChooseHalftone,_DedovezirSourceFormat,_DedovezirVocabulary,_DedovezirLogo,\
_DedovezirResize,_DedovezirBrightness,_DedovezirExtract,_DedovezirEncode,_DedovezirNvPrint,\
_DedovezirNvDelete,_DedovezirPresetSize,_DedovezirZplPrint,_DedovezirBitmapFromPixels,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=FS"
  -sINCOMING_MODULE_JS_API=wasmBinary,locateFile)

set(DEDOVEZIR_WEB_FILES
  ${CMAKE_CURRENT_SOURCE_DIR}/src/wasm/dedovezir.mjs
  ${CMAKE_CURRENT_SOURCE_DIR}/src/wasm/package.json
  ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
  ${CMAKE_CURRENT_SOURCE_DIR}/web/preview.css
  ${CMAKE_CURRENT_SOURCE_DIR}/web/preview.mjs
  ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
include(${CMAKE_CURRENT_LIST_DIR}/copy_files.cmake)
dedovezir_copy_files(dedovezir_web ${DEDOVEZIR_WEB_DIR} ${DEDOVEZIR_WEB_FILES})
add_dependencies(dedovezir_web dedovezir_wasm)

# The licences of the code compiled into the module travel with it, beside the project's.
set(DEDOVEZIR_WEB_LICENSES "")
foreach(pair "libspng.txt;${DEDOVEZIR_SPNG_SOURCE_DIR}" "zlib.txt;${DEDOVEZIR_ZLIB_SOURCE_DIR}")
  list(GET pair 0 name)
  list(LENGTH pair parts)
  if(parts LESS 2)
    continue()
  endif()
  list(GET pair 1 tree)
  if(EXISTS ${tree}/LICENSE)
    add_custom_command(OUTPUT ${DEDOVEZIR_WEB_DIR}/licenses/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tree}/LICENSE
                               ${DEDOVEZIR_WEB_DIR}/licenses/${name}
                       DEPENDS ${tree}/LICENSE VERBATIM)
    list(APPEND DEDOVEZIR_WEB_LICENSES ${DEDOVEZIR_WEB_DIR}/licenses/${name})
  endif()
endforeach()
add_custom_target(dedovezir_web_licenses ALL DEPENDS ${DEDOVEZIR_WEB_LICENSES})
