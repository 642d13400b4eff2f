include_guard(GLOBAL)

# The files that the Markdown documents START (paths relative to the source tree) link to,
# followed from document to document, as paths relative to the source tree. A release that
# ships START ships these too, so that every link in it resolves inside the release. Links
# with a scheme (https:, mailto:) and links within a page (#...) are not files; a link to a
# file that does not exist is reported and left out (scripts/package-test then fails on it).
function(dedovezir_linked_documents out)
  set(found "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending document)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/${document})
    file(READ ${PROJECT_SOURCE_DIR}/${document} text)
    get_filename_component(folder ${document} DIRECTORY)
    # A list element with an unmatched bracket would not split: the "](" before each target
    # becomes a plain marker first.
    string(REPLACE "](" "<link>" text "${text}")
    string(REGEX MATCHALL "<link>[^)#; \n]+" links "${text}")
    foreach(link IN LISTS links)
      string(SUBSTRING "${link}" 6 -1 target)
      if(target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:")
        continue()
      endif()
      if(folder)
        set(target ${folder}/${target})
      endif()
      cmake_path(NORMAL_PATH target)
      if(target IN_LIST found OR target IN_LIST ARGN)
        continue()
      endif()
      if(target MATCHES "^\\.\\./" OR NOT EXISTS ${PROJECT_SOURCE_DIR}/${target}
         OR IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${target})
        message(WARNING "${document} links to ${target}, which is not a file of the project")
        continue()
      endif()
      list(APPEND found ${target})
      if(target MATCHES "\\.md$")
        list(APPEND pending ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
