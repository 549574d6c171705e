# The window suite drives SDL's window and talks to its own X server: Xlib for
# what xdotool cannot send, and leak reports without the system's X11, xcb,
# D-Bus and SDL libraries. SDL itself comes through platform::SdlLibrary.
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11)
set(suite_test_properties PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/window/system-leaks.supp"
    TIMEOUT 120)
# The whole game in its window needs the in-process development backend.
if(KARVO_DEVTOOLS AND TARGET karvo)
  target_compile_definitions(${target} PRIVATE KARVO_EXECUTABLE="$<TARGET_FILE:karvo>")
  add_dependencies(${target} karvo)
endif()
