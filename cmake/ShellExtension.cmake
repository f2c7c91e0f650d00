# shell_add_extension(<target> <file name without .so> <source>...)
# An extension module as linux-shell loads it: "<name>.so" in the target's
# binary folder, no "lib" prefix, only WrapperExtInit exported (the public
# header marks it), built against the public extension header.
function(shell_add_extension target name)
  add_library(${target} MODULE ${ARGN})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE Threads::Threads)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${name}"
    SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
