# Compiler flags shared by every target of the project. The warning flags are
# the project's own: third-party code built in this tree (CEF's wrapper
# library, which builds with -Werror) is kept out of them, see
# shell_add_third_party_subdirectory().
set(SHELL_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter)
add_compile_options(${SHELL_WARNING_FLAGS})
# Large-file interfaces on 32-bit targets (fseeko64 and 64-bit off_t).
add_compile_definitions(_FILE_OFFSET_BITS=64 _LARGEFILE64_SOURCE)

if(SHELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# DCHECKs, CEF's thread checks among them, are off where NDEBUG is defined
# (Release, RelWithDebInfo). Sanitizer runs are where a call from the wrong
# thread should fail loudly, as in Chromium's sanitizer builds.
if(SHELL_DCHECK OR SHELL_SANITIZE)
  add_compile_definitions(DCHECK_ALWAYS_ON)
endif()

# WebKit, GTK and GLib are not instrumented, so ThreadSanitizer would report
# their own synchronisation: it serves the engine-free code and its tests.
if(SHELL_TSAN)
  if(SHELL_SANITIZE OR NOT SHELL_ENGINE_FREE_ONLY)
    message(FATAL_ERROR
      "SHELL_TSAN needs SHELL_ENGINE_FREE_ONLY=ON and SHELL_SANITIZE=OFF")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(SHELL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SHELL_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# add_subdirectory() for code that is not ours: its targets get every
# project-wide option except our warning flags.
function(shell_add_third_party_subdirectory source_dir binary_dir)
  get_directory_property(options COMPILE_OPTIONS)
  set(third_party_options ${options})
  list(REMOVE_ITEM third_party_options ${SHELL_WARNING_FLAGS})
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${third_party_options}")
  add_subdirectory("${source_dir}" "${binary_dir}")
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()
