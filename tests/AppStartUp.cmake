# Runs the game as a player would on a fresh machine: `karvo --headless --seconds 5`
# with an empty data folder and no gateway setting reaches the world map against its
# own development backend and exits 0; a second start on the same folder does too.
# Neither asks its text table for a key it lacks: the first start plays in English,
# the second in Spanish. A headless run draws nothing, so it maps none of the
# drawing libraries (the loader's own trace, LD_DEBUG=libs, names every one it opens).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(first_language en)
set(second_language es)
foreach(start first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=libs
                          ${KARVO} --headless --seconds 5 --data-folder ${WORK}/data
                          --language ${${start}_language}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${start} start: exit status ${status}\n${err}")
  endif()
  string(REGEX MATCHALL "calling init: [^\n]*lib(SDL2|png16|X11)[^\n]*" drawing "${err}")
  if(drawing)
    list(JOIN drawing "\n" drawing)
    message(FATAL_ERROR "${start} start loaded drawing libraries although it draws nothing:\n${drawing}")
  endif()
  string(FIND "${err}" "loaded scenes: WorldMap, SquadScreen, Shop, Battle, HatchScreen" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${start} start did not end on the world map:\n${err}")
  endif()
  string(REGEX MATCHALL "The given key '[^']*' was not present in the dictionary" missing "${out}${err}")
  if(missing)
    list(REMOVE_DUPLICATES missing)
    list(JOIN missing "\n" missing)
    message(FATAL_ERROR "${start} start (${${start}_language}) asked for texts its table lacks:\n${missing}")
  endif()
  string(FIND "${err}" "System language: ${${start}_language}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${start} start did not load the ${${start}_language} texts:\n${err}")
  endif()
endforeach()
string(FIND "${err}" "Trying to login with username" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the second start did not log in with its stored account:\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
