# Runs the replay tool as a user would: seeded bot battles repeat byte for byte and differ
# by seed, recorded moves play, and every bad file ends with a message and exit status 1.
file(MAKE_DIRECTORY ${WORK})

function(run name expected_status)
  execute_process(COMMAND ${REPLAY} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "${expected_status}")
    message(FATAL_ERROR "${name}: exit status ${status}, expected ${expected_status}\n${err}")
  endif()
  set(${name}_out "${out}" PARENT_SCOPE)
  set(${name}_err "${err}" PARENT_SCOPE)
endfunction()

function(expect_contains name text needle)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: no \"${needle}\" in:\n${text}")
  endif()
endfunction()

# Bot against bot, seeded.
run(first 0 --bot-vs-bot --seed 7 ${FIXTURES}/pvp-bots.json)
run(second 0 --bot-vs-bot --seed 7 ${FIXTURES}/pvp-bots.json)
run(other 0 --bot-vs-bot --seed 8 ${FIXTURES}/pvp-bots.json)
if(NOT first_out STREQUAL second_out)
  message(FATAL_ERROR "two runs with seed 7 differ")
endif()
if(first_out STREQUAL other_out)
  message(FATAL_ERROR "seeds 7 and 8 gave the same run")
endif()
expect_contains(first "${first_out}" "\"result\":{\"gameFinished\":true")
run(pve 0 --bot-vs-bot --seed 3 ${FIXTURES}/pve-moves.json)
expect_contains(pve "${pve_out}" "\"gameFinished\":true")

# Recorded moves, with and without a seed.
run(moves 0 --seed 1 ${FIXTURES}/pve-moves.json)
expect_contains(moves "${moves_out}" "\"moves\":5")
run(pvpmoves 0 ${FIXTURES}/pvp-bots.json)
expect_contains(pvpmoves "${pvpmoves_out}" "\"moves\":3")

# Bad files and arguments.
set(pve_head "{\"pve\":{\"Player1\":{\"AliensData\":[{\"Name\":\"Cindrel\"}]},\"EnemyRoundsData\":[{\"RoundAliens\":[{\"Name\":\"Thornet\"}]}]},\"moves\":")
set(bad_cases
  "not-json|{\"pve\":|"
  "no-mode|{\"moves\":[]}|exactly one"
  "two-modes|{\"pve\":{},\"pvp\":{}}|exactly one"
  "unknown-species|{\"pve\":{\"Player1\":{\"AliensData\":[{\"Name\":\"Nobody\"}]},\"EnemyRoundsData\":[{\"RoundAliens\":[]}]}}|Nobody"
  "no-rounds|{\"pve\":{\"Player1\":{\"AliensData\":[]}}}|round"
  "off-board|${pve_head}[{\"action\":\"move\",\"orb1\":{\"x\":6,\"y\":4},\"orb2\":{\"x\":7,\"y\":4}}]}|off the board"
  "not-adjacent|${pve_head}[{\"action\":\"move\",\"orb1\":{\"x\":0,\"y\":0},\"orb2\":{\"x\":2,\"y\":0}}]}|next to each other"
  "one-cell|${pve_head}[{\"action\":\"move\",\"orb1\":{\"x\":0,\"y\":0}}]}|both cells"
  "unknown-action|${pve_head}[{\"action\":\"jump\"}]}|unknown action"
  "bad-creature|${pve_head}[{\"action\":\"ultimate\",\"alienPosition\":1}]}|outside its squad"
  "bad-focus|${pve_head}[{\"action\":\"ultimate\",\"alienPosition\":0,\"focused\":4}]}|outside the rival squad"
  "bad-group|${pve_head}[{\"action\":\"ultimate\",\"group\":3}]}|group"
  "bad-bag|{\"pvp\":{\"ColorBagData\":[0,9]}}|colour bag"
)
foreach(case IN LISTS bad_cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 content)
  list(LENGTH parts count)
  file(WRITE ${WORK}/${name}.json "${content}")
  run(${name} 1 ${WORK}/${name}.json)
  if(count GREATER 2)
    list(GET parts 2 needle)
    expect_contains(${name} "${${name}_err}" "${needle}")
  endif()
endforeach()
run(missing 1 ${WORK}/does-not-exist.json)
run(badseed 1 --seed 12x ${FIXTURES}/pvp-bots.json)
run(noargs 1)
