# The mac-shell application bundle (Apple platforms only).
#
#   mac-shell.app/Contents/MacOS/mac-shell     the program
#   mac-shell.app/Contents/Info.plist          from Info.plist.in
#   mac-shell.app/Contents/Resources/package.json, www/   the packaged app
#
# MAC_SHELL_PACKAGE_DIR names the folder that holds the package.json and www/
# to put in the bundle; by default the sample app.
enable_language(OBJCXX)

set(MAC_SHELL_PACKAGE_DIR "${PROJECT_SOURCE_DIR}/examples/sample-app" CACHE PATH
    "Folder with the package.json and www/ that mac-shell.app carries")
if(NOT EXISTS "${MAC_SHELL_PACKAGE_DIR}/package.json" OR
   NOT IS_DIRECTORY "${MAC_SHELL_PACKAGE_DIR}/www")
  message(FATAL_ERROR "MAC_SHELL_PACKAGE_DIR (${MAC_SHELL_PACKAGE_DIR}) must "
                      "hold a package.json and a www/ folder")
endif()
set(MAC_SHELL_BUNDLE_ID "org.example.mac-shell" CACHE STRING
    "CFBundleIdentifier of mac-shell.app")

add_executable(mac-shell MACOSX_BUNDLE
  app_delegate_mac.mm
  macshell_mac.mm
  main_menu_mac.mm
  string_conversions_mac.mm
  view_controller_mac.mm
)
target_compile_options(mac-shell PRIVATE -fobjc-arc)
target_link_libraries(mac-shell PRIVATE macshell_core
                      "-framework Foundation" "-framework AppKit"
                      "-framework WebKit")
set_target_properties(mac-shell PROPERTIES
  MACOSX_BUNDLE_INFO_PLIST "${CMAKE_CURRENT_SOURCE_DIR}/Info.plist.in"
  MACOSX_BUNDLE_BUNDLE_NAME "mac-shell"
  MACOSX_BUNDLE_GUI_IDENTIFIER "${MAC_SHELL_BUNDLE_ID}"
  MACOSX_BUNDLE_SHORT_VERSION_STRING "1.0"
  MACOSX_BUNDLE_BUNDLE_VERSION "1"
  XCODE_ATTRIBUTE_CLANG_ENABLE_OBJC_ARC YES)

# The package is copied after every build, so edits to www/ reach the bundle.
set(mac_shell_resources "$<TARGET_BUNDLE_CONTENT_DIR:mac-shell>/Resources")
add_custom_command(TARGET mac-shell POST_BUILD
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${mac_shell_resources}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${MAC_SHELL_PACKAGE_DIR}/package.json"
          "${mac_shell_resources}/package.json"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${mac_shell_resources}/www"
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${MAC_SHELL_PACKAGE_DIR}/www"
          "${mac_shell_resources}/www"
  COMMENT "Copying package.json and www/ into mac-shell.app"
  VERBATIM)
