# docs/c-api.md shows examples/print_stream.c whole, in its one ```c block, so that the
# example a reader copies is the one the tests build and run.
#   cmake -DDOC=<c-api.md> -DEXAMPLE=<print_stream.c> -P check_doc_example.cmake
file(READ ${DOC} doc)
file(READ ${EXAMPLE} example)
string(FIND "${doc}" "```c\n${example}```\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${DOC} does not hold ${EXAMPLE} as it is, in a ```c block")
endif()
