# The walls between the libraries, checked on every build:
#   cmake -DSRC=<src folder> [-DTOOLS=<tools folder>] [-DSTAMP=<file>] -P IncludeWalls.cmake
# Every source under SRC and TOOLS/devbackend is read for its #include lines; an include
# that reaches a folder its side must not reach fails the run with one line per include.
# On success STAMP (when given) is touched, so the build reruns this only after a change.
#
# The sides, by the folder a file lives in (paths rooted at src/, or at tools/ for the
# development backend):
#   base        json/ logging/ files/              knows no game
#   rules       data/ */rules/ analytics/schema/   shared with the development backend
#   engine      engine/
#   platform    platform/
#   backend     backend/                           the client's side of the backend
#   devbackend  devbackend/                        the development backend (tools/)
#   game        every other src/ folder: screens and services
cmake_minimum_required(VERSION 3.25)

if(NOT SRC)
  message(FATAL_ERROR "IncludeWalls: SRC is not set")
endif()
get_filename_component(SRC "${SRC}" REALPATH)
if(TOOLS)
  get_filename_component(TOOLS "${TOOLS}" REALPATH)
endif()

# What each side must not reach. The development backend links only the rules, so the
# client's device layer and backend client are out of its reach as well.
set(k_forbidden_base rules engine platform backend game devbackend)
set(k_forbidden_rules engine platform backend game devbackend)
set(k_forbidden_engine rules platform backend game devbackend)
set(k_forbidden_platform backend game devbackend)
set(k_forbidden_backend devbackend)
set(k_forbidden_game devbackend)
set(k_forbidden_devbackend engine platform backend game)

# The side of a path rooted at src/ (or tools/ for devbackend/); empty for anything else
# (the standard library, third-party headers).
function(karvo_side_of path out)
  set(side "")
  if(path MATCHES "^(json|logging|files)/")
    set(side base)
  elseif(path MATCHES "^data/|^[A-Za-z0-9_]+/rules/|^analytics/schema/")
    set(side rules)
  elseif(path MATCHES "^(engine|platform|backend|devbackend)/")
    set(side ${CMAKE_MATCH_1})
  elseif(path MATCHES "^([A-Za-z0-9_]+)/")
    # Arguments expand before the match runs, so the folder is tested apart.
    if(IS_DIRECTORY "${SRC}/${CMAKE_MATCH_1}")
      set(side game)
    endif()
  endif()
  set(${out} "${side}" PARENT_SCOPE)
endfunction()

# A real path inside SRC or TOOLS, rooted the way includes are written; empty outside both.
function(karvo_rooted real out)
  set(rooted "")
  foreach(root IN ITEMS "${SRC}" "${TOOLS}")
    if(root)
      string(LENGTH "${root}/" length)
      string(SUBSTRING "${real}" 0 ${length} head)
      if(head STREQUAL "${root}/")
        string(SUBSTRING "${real}" ${length} -1 rooted)
        break()
      endif()
    endif()
  endforeach()
  set(${out} "${rooted}" PARENT_SCOPE)
endfunction()

set(patterns)
foreach(ext IN ITEMS h hpp cpp cc inl ipp)
  list(APPEND patterns "${SRC}/*.${ext}")
  if(TOOLS)
    list(APPEND patterns "${TOOLS}/devbackend/*.${ext}")
  endif()
endforeach()
file(GLOB_RECURSE files ${patterns})

set(breaches)
foreach(file IN LISTS files)
  karvo_rooted("${file}" rooted)
  karvo_side_of("${rooted}" side)
  if(side STREQUAL "" OR NOT DEFINED k_forbidden_${side})
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(folder "${file}" DIRECTORY)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(included "${CMAKE_MATCH_2}")
    set(target "${included}")
    # A quoted include first names a file beside the includer ("Foo.h", "../engine/X.h").
    if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS "${folder}/${included}")
      get_filename_component(real "${folder}/${included}" REALPATH)
      karvo_rooted("${real}" target)
    endif()
    karvo_side_of("${target}" reached)
    if(reached AND reached IN_LIST k_forbidden_${side})
      file(RELATIVE_PATH shown "${SRC}/.." "${file}")
      list(APPEND breaches "${shown}: includes \"${included}\": the ${side} side reaches no ${reached} folder")
    endif()
  endforeach()
endforeach()

if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "include walls broken:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
