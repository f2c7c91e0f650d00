# Unit tests of the program's CEF-facing classes, with small fakes of CEF's
# abstract classes. Included from tests/unit/CMakeLists.txt when an engine is
# built; they need the cefcompat build (linux-shell's classes as a library).
if(NOT TARGET shell_browser)
  return()
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Stubs of every pure virtual method of the CEF classes the fakes derive
# from, generated from the headers the build uses.
set(SHELL_CEF_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/cefcompat")
file(GLOB_RECURSE SHELL_CEF_HEADERS CONFIGURE_DEPENDS
     "${SHELL_CEF_INCLUDE_ROOT}/include/*.h")
add_custom_command(
  OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/program_stubs/cef_stubs.h"
  COMMAND "${CMAKE_COMMAND}" -E make_directory
          "${CMAKE_CURRENT_BINARY_DIR}/program_stubs"
  COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/gen_cef_stubs.py"
          "${CMAKE_CURRENT_BINARY_DIR}/program_stubs/cef_stubs.h"
          "${SHELL_CEF_INCLUDE_ROOT}"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/gen_cef_stubs.py" ${SHELL_CEF_HEADERS}
  COMMENT "Generating CEF stubs for the program tests")

add_executable(shell_program_tests
  app_resource_handler_test.cc
  wrapper_app_messages_test.cc
  wrapper_handler_test.cc
  test_util.cc
  "${CMAKE_CURRENT_BINARY_DIR}/program_stubs/cef_stubs.h"
)
target_include_directories(shell_program_tests PRIVATE
  "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}"
  "${CMAKE_CURRENT_BINARY_DIR}/program_stubs")
target_link_libraries(shell_program_tests PRIVATE shell_browser
                      GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(shell_program_tests PRIVATE
  FIXTURE_DIR="${CMAKE_CURRENT_BINARY_DIR}/fixtures")
add_dependencies(shell_program_tests test_extensions)
gtest_discover_tests(shell_program_tests DISCOVERY_TIMEOUT 60)
