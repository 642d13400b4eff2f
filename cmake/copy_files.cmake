include_guard(GLOBAL)

# Copies FILES into DIR whenever one of them changes, under the target TARGET that every
# build runs (the module's web folder, the Python package in the build tree).
function(dedovezir_copy_files target dir)
  set(copies "")
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${dir}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${dir}/${name}
                       DEPENDS ${file} VERBATIM)
    list(APPEND copies ${dir}/${name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()
