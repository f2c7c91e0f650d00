# linux-shell: the program, on cefcompat by default or on a CEF 131 binary
# distribution with -DCEF_ROOT=<distribution>. Included from
# cefwrapper/CMakeLists.txt when an engine is built.

find_package(X11 REQUIRED)

set(SHELL_DIR "${CMAKE_CURRENT_LIST_DIR}")

# The renderer side: page functions and host-to-page delivery, and the
# bridge's process messages that both processes use.
set(SHELL_RENDERER_SOURCES
  ${SHELL_DIR}/page_bridge.cc
  ${SHELL_DIR}/wrapper_renderer_app.cc
  ${SHELL_DIR}/wrapper_v8_handler.cc
)

# The browser process (everything but the entry point, so tests can link it).
set(SHELL_BROWSER_SOURCES
  ${SHELL_DIR}/external_url_linux.cc
  ${SHELL_DIR}/screen_saver_linux.cc
  ${SHELL_DIR}/wrapper_app.cc
  ${SHELL_DIR}/wrapper_app_browser.cc
  ${SHELL_DIR}/wrapper_app_messages.cc
  ${SHELL_DIR}/wrapper_browser_view_delegate.cc
  ${SHELL_DIR}/wrapper_handler.cc
  ${SHELL_DIR}/wrapper_handler_linux.cc
  ${SHELL_DIR}/wrapper_permission_handler.cc
  ${SHELL_DIR}/wrapper_window_delegate.cc
  ${SHELL_DIR}/assets/app_resource_handler.cc
  ${SHELL_DIR}/assets/app_scheme_handler.cc
)

if(CEF_ROOT STREQUAL "")
  # --- cefcompat (WebKitGTK) -------------------------------------------------
  add_library(shell_browser STATIC ${SHELL_BROWSER_SOURCES}
                                   ${SHELL_RENDERER_SOURCES})
  target_include_directories(shell_browser PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(shell_browser PUBLIC shell_core cefcompat X11::X11
                                       X11::Xss)

  add_executable(linux-shell ${SHELL_DIR}/cefwrapper_linux.cc)
  target_link_libraries(linux-shell PRIVATE shell_browser)
  set_target_properties(linux-shell PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

  # WebKit's web process loads this module; it creates WrapperRendererApp.
  add_library(shell_webext MODULE ${SHELL_RENDERER_SOURCES}
                                  ${SHELL_DIR}/cefwrapper_webext_entry.cc)
  target_include_directories(shell_webext PRIVATE "${PROJECT_SOURCE_DIR}")
  # Whole archive: the module's entry point lives in cefcompat_renderer and
  # nothing of ours refers to it.
  target_link_libraries(shell_webext PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,cefcompat_renderer>")
  set_target_properties(shell_webext PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/webext"
    PREFIX "" CXX_VISIBILITY_PRESET hidden)

  install(TARGETS linux-shell RUNTIME DESTINATION .)
  install(TARGETS shell_webext LIBRARY DESTINATION webext)
else()
  # --- CEF 131 binary distribution ---------------------------------------------
  # As in CEF's own samples: its cmake module, its wrapper library, libcef.so
  # and its resources beside the program.
  # A distribution holds Debug/ and Release/ binaries only (the top-level
  # CMakeLists.txt picks Release when no build type is given).
  if(NOT CMAKE_BUILD_TYPE MATCHES "^(Debug|Release)$")
    message(FATAL_ERROR
      "With CEF_ROOT, set -DCMAKE_BUILD_TYPE=Release (or Debug) to pick the "
      "distribution's binaries")
  endif()
  list(APPEND CMAKE_MODULE_PATH "${CEF_ROOT}/cmake")
  find_package(CEF REQUIRED)
  if(NOT TARGET libcef_dll_wrapper)
    # CEF builds its wrapper with its own flags and -Werror; GCC's -Wextra
    # finds things in CEF's unchanged sources, so ours stay out of it.
    shell_add_third_party_subdirectory("${CEF_LIBCEF_DLL_WRAPPER_PATH}"
                                       libcef_dll_wrapper)
  endif()

  set(SHELL_TARGET linux-shell)
  set(SHELL_OUT_DIR "${CMAKE_BINARY_DIR}")
  add_executable(${SHELL_TARGET} ${SHELL_DIR}/cefwrapper_linux.cc
                                 ${SHELL_BROWSER_SOURCES}
                                 ${SHELL_RENDERER_SOURCES})
  SET_EXECUTABLE_TARGET_PROPERTIES(${SHELL_TARGET})
  # CEF's flags turn exceptions off; page messages and package.json parsing
  # rely on nlohmann/json's exceptions.
  target_compile_options(${SHELL_TARGET} PRIVATE -fexceptions -frtti)
  target_include_directories(${SHELL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}"
                                                     "${CEF_ROOT}")
  add_dependencies(${SHELL_TARGET} libcef_dll_wrapper)
  ADD_LOGICAL_TARGET("shell_libcef" "${CEF_LIB_DEBUG}" "${CEF_LIB_RELEASE}")
  target_link_libraries(${SHELL_TARGET} PRIVATE libcef_dll_wrapper
    shell_libcef shell_core X11::X11 X11::Xss ${CEF_STANDARD_LIBS})
  set_target_properties(${SHELL_TARGET} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${SHELL_OUT_DIR}"
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")

  # libcef.so, its helpers and resources must lie beside the executable.
  COPY_FILES(${SHELL_TARGET} "${CEF_BINARY_FILES}" "${CEF_BINARY_DIR}"
             "${SHELL_OUT_DIR}")
  COPY_FILES(${SHELL_TARGET} "${CEF_RESOURCE_FILES}" "${CEF_RESOURCE_DIR}"
             "${SHELL_OUT_DIR}")

  install(TARGETS ${SHELL_TARGET} RUNTIME DESTINATION .)
  foreach(file ${CEF_BINARY_FILES})
    install(PROGRAMS "${CEF_BINARY_DIR}/${file}" DESTINATION .)
  endforeach()
  foreach(file ${CEF_RESOURCE_FILES})
    if(IS_DIRECTORY "${CEF_RESOURCE_DIR}/${file}")
      install(DIRECTORY "${CEF_RESOURCE_DIR}/${file}" DESTINATION .)
    else()
      install(FILES "${CEF_RESOURCE_DIR}/${file}" DESTINATION .)
    endif()
  endforeach()
endif()
