# The include-wall check against small planted trees:
#   cmake -DCHECK=<cmake/IncludeWalls.cmake> -DWORK=<scratch folder> -P IncludeWallsTest.cmake
# Every row plants one include in one file of an otherwise clean tree; a row that crosses a
# wall must fail the check and name the file and the include, the others must pass.

# file|include line|expected ("pass" or the side and folder the failure names)
set(rows
  "src/data/Profile.h|#include \"engine/Scene.h\"|rules side reaches no engine"
  "src/board/rules/Board.cpp|#include \"platform/Files.h\"|rules side reaches no platform"
  "src/analytics/schema/Event.h|#include \"backend/Gateway.h\"|rules side reaches no backend"
  "src/battle/rules/Turn.h|#include \"shell/Popup.h\"|rules side reaches no game"
  "src/data/Tables.h|#include \"devbackend/Store.h\"|rules side reaches no devbackend"
  "src/engine/Scene.h|#include \"data/Profile.h\"|engine side reaches no rules"
  "src/engine/ui/Label.h|#include \"board/rules/Board.h\"|engine side reaches no rules"
  "src/engine/Scene.cpp|#include \"platform/Files.h\"|engine side reaches no platform"
  "src/engine/Scene.cpp|#  include <backend/Gateway.h>|engine side reaches no backend"
  "src/engine/ui/Label.cpp|#include \"../../shell/Popup.h\"|engine side reaches no game"
  "src/platform/Files.cpp|#include \"shell/Popup.h\"|platform side reaches no game"
  "src/platform/Files.h|#include \"backend/Gateway.h\"|platform side reaches no backend"
  "src/json/Value.h|#include \"board/rules/Board.h\"|base side reaches no rules"
  "src/logging/Log.cpp|#include \"engine/Scene.h\"|base side reaches no engine"
  "tools/devbackend/Server.cpp|#include \"engine/Scene.h\"|devbackend side reaches no engine"
  "tools/devbackend/Server.h|#include \"modes/WorldMap.h\"|devbackend side reaches no game"
  "src/shell/Popup.cpp|#include \"devbackend/Store.h\"|game side reaches no devbackend"
  # Includes every side may have.
  "src/data/Profile.h|#include \"board/rules/Board.h\"|pass"
  "src/engine/Scene.h|#include \"logging/Log.h\"|pass"
  "src/platform/Files.h|#include \"engine/Scene.h\"|pass"
  "src/shell/Popup.h|#include \"backend/Gateway.h\"|pass"
  "src/backend/Gateway.cpp|#include \"shell/Popup.h\"|pass"
  "tools/devbackend/Server.cpp|#include \"analytics/schema/Event.h\"|pass"
  "tools/devbackend/Server.cpp|#include \"Store.h\"|pass"
  "src/engine/Scene.cpp|#include <vector>|pass"
  "src/engine/Scene.cpp|#include \"boost/asio.hpp\"|pass"
  "src/engine/Scene.cpp|// #include \"data/Profile.h\" in a comment|pass"
)

# The clean tree: one file per side, each including only what it may.
set(clean_files
  "src/json/Value.h|#include <string>"
  "src/logging/Log.h|#include \"json/Value.h\""
  "src/logging/Log.cpp|#include \"logging/Log.h\""
  "src/data/Profile.h|#include \"json/Value.h\""
  "src/data/Tables.h|#include \"data/Profile.h\""
  "src/board/rules/Board.h|#include \"data/Profile.h\""
  "src/board/rules/Board.cpp|#include \"board/rules/Board.h\""
  "src/battle/rules/Turn.h|#include \"board/rules/Board.h\""
  "src/analytics/schema/Event.h|#include \"data/Profile.h\""
  "src/engine/Scene.h|#include \"logging/Log.h\""
  "src/engine/Scene.cpp|#include \"engine/Scene.h\""
  "src/engine/ui/Label.h|#include \"engine/Scene.h\""
  "src/engine/ui/Label.cpp|#include \"Label.h\""
  "src/platform/Files.h|#include \"engine/Scene.h\""
  "src/platform/Files.cpp|#include \"platform/Files.h\""
  "src/backend/Gateway.h|#include \"platform/Files.h\""
  "src/backend/Gateway.cpp|#include \"backend/Gateway.h\""
  "src/shell/Popup.h|#include \"engine/Scene.h\""
  "src/shell/Popup.cpp|#include \"shell/Popup.h\""
  "src/modes/WorldMap.h|#include \"shell/Popup.h\""
  "tools/devbackend/Store.h|#include \"data/Tables.h\""
  "tools/devbackend/Server.h|#include \"devbackend/Store.h\""
  "tools/devbackend/Server.cpp|#include \"devbackend/Server.h\""
)

function(plant_tree root)
  file(REMOVE_RECURSE "${root}")
  foreach(entry IN LISTS clean_files)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 line)
    file(WRITE "${root}/${path}" "#pragma once\n${line}\n")
  endforeach()
endfunction()

function(run_check root out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${root}/src -DTOOLS=${root}/tools -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_text} "${output}" PARENT_SCOPE)
endfunction()

set(failures)
set(root "${WORK}/tree")

plant_tree("${root}")
run_check("${root}" result text)
if(NOT result EQUAL 0)
  list(APPEND failures "the clean tree fails the check:\n${text}")
endif()

set(index 0)
foreach(row IN LISTS rows)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 path)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  plant_tree("${root}")
  file(APPEND "${root}/${path}" "${line}\n")
  run_check("${root}" result text)
  if(expected STREQUAL "pass")
    if(NOT result EQUAL 0)
      list(APPEND failures "row ${index} (${path}: ${line}) should pass:\n${text}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "row ${index} (${path}: ${line}) passed, expected \"${expected}\"")
  else()
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${text}")
    string(FIND "${flat}" "${path}: includes" names_file)
    string(FIND "${flat}" "${expected} folder" names_wall)
    if(names_file EQUAL -1 OR names_wall EQUAL -1)
      list(APPEND failures "row ${index} (${path}: ${line}) failed without naming \"${path}\" and \"${expected}\":\n${text}")
    endif()
  endif()
endforeach()

file(REMOVE_RECURSE "${root}")
if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "${report}")
endif()
