# Shared compile settings. Determinism matters: the server runs the same rules
# and compares results bit for bit, so no fused multiply-add and no fast-math.
add_library(karvo_options INTERFACE)
target_compile_options(karvo_options INTERFACE -Wall -Wextra -ffp-contract=off -fno-fast-math)
target_include_directories(karvo_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(KARVO_DEVTOOLS)
  target_compile_definitions(karvo_options INTERFACE KARVO_DEVTOOLS=1)
endif()
# Optimised builds keep only the code and data something reaches: each function and
# object in its own section, and the linker drops the sections nobody refers to. The
# game carries less code, and less of it is paged in (about 1 MB less resident at
# start-up in a developer build with the in-process backend).
if(NOT KARVO_SANITIZE AND NOT KARVO_BUILD_FUZZ)
  target_compile_options(karvo_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-ffunction-sections -fdata-sections>)
  target_link_options(karvo_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:LINKER:--gc-sections>)
endif()
if(KARVO_SANITIZE)
  # Without the vptr check: the development backend is tested with every
  # descriptor in use, and that check then probes an object's memory through a
  # pipe it cannot open and reports a sound object as having an invalid vptr.
  # Beast's operations are instantiated in several libraries, so it is left out
  # everywhere rather than in one of them.
  target_compile_options(karvo_options INTERFACE -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(karvo_options INTERFACE -fsanitize=address,undefined)
endif()
# A sanitizer build's test executables each carry most of the game with its debug
# information, and linking them is most of a build whose objects come from the
# compiler cache: lld links them in about a third of the time of the default linker.
if(KARVO_SANITIZE OR KARVO_BUILD_FUZZ)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KARVO_HAS_LLD)
  if(KARVO_HAS_LLD)
    target_link_options(karvo_options INTERFACE -fuse-ld=lld)
  endif()
endif()
# The fuzz targets steer by the coverage of the code they reach, so that code is
# instrumented too; only the targets themselves link the fuzzer's main.
if(KARVO_BUILD_FUZZ)
  target_compile_options(karvo_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# The walls between the libraries (cmake/IncludeWalls.cmake) are part of every build:
# each library waits for the check, and an include across a wall fails the build. The
# check reruns whenever a checked source changes or a new one appears.
set(KARVO_WALL_PATTERNS)
foreach(ext IN ITEMS h hpp cpp cc inl ipp)
  list(APPEND KARVO_WALL_PATTERNS ${PROJECT_SOURCE_DIR}/src/*.${ext} ${PROJECT_SOURCE_DIR}/tools/devbackend/*.${ext})
endforeach()
file(GLOB_RECURSE KARVO_WALLED_SOURCES CONFIGURE_DEPENDS ${KARVO_WALL_PATTERNS})
set(KARVO_WALLS_STAMP ${PROJECT_BINARY_DIR}/include-walls.stamp)
add_custom_command(OUTPUT ${KARVO_WALLS_STAMP}
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/src -DTOOLS=${PROJECT_SOURCE_DIR}/tools
          -DSTAMP=${KARVO_WALLS_STAMP} -P ${PROJECT_SOURCE_DIR}/cmake/IncludeWalls.cmake
  DEPENDS ${KARVO_WALLED_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/IncludeWalls.cmake
  COMMENT "Checking the include walls between the libraries"
  VERBATIM)
add_custom_target(karvo_include_walls ALL DEPENDS ${KARVO_WALLS_STAMP})

# karvo_add_library(name DIRS dir... [EXCLUDE regex])
# Collects every .cpp under the given src/ folders. A library whose folders hold
# no source yet still builds, so a subsystem can land folder by folder.
function(karvo_add_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE;INCLUDE" "DIRS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(ARG_INCLUDE)
    list(FILTER sources INCLUDE REGEX "${ARG_INCLUDE}")
  endif()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC karvo_options)
  add_dependencies(${name} karvo_include_walls)
endfunction()
