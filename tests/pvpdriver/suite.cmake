# The driver's script reader is tested in-process; the driver itself is started
# as a program, so it is built first (only in a developer build).
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/pvpdriver/DriverScript.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/pvpdriver)
if(KARVO_DEVTOOLS AND TARGET karvo-pvpdriver)
  target_compile_definitions(${target} PRIVATE KARVO_PVPDRIVER="$<TARGET_FILE:karvo-pvpdriver>")
  add_dependencies(${target} karvo-pvpdriver)
endif()
set(suite_test_properties PROPERTIES TIMEOUT 900)
