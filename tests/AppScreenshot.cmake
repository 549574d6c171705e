# `karvo --headless --screenshot FILE --seconds 5` on a fresh data folder writes
# the world map as a PNG of the window's size with more than a few colours, and
# says which scene it shows; with a font file that does not exist it stops
# before starting, with a clear error and a non-zero exit.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${KARVO} --headless --screenshot ${WORK}/out.png --seconds 5 --data-folder ${WORK}/data
                RESULT_VARIABLE status ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}\n${err}")
endif()
if(NOT err MATCHES "screenshot of scene WorldMap \\(540 x 960, ([0-9]+) colours\\) written to")
  message(FATAL_ERROR "the log does not name the world map's screenshot:\n${err}")
endif()
if(CMAKE_MATCH_1 LESS 8)
  message(FATAL_ERROR "the frame has only ${CMAKE_MATCH_1} colours")
endif()
# The PNG's header: the signature, then IHDR with width and height as 32-bit big-endian numbers.
file(READ ${WORK}/out.png header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000021c000003c0")
  message(FATAL_ERROR "out.png is not a 540 x 960 PNG: ${header}")
endif()

execute_process(COMMAND ${KARVO} --headless --screenshot ${WORK}/none.png --frames 1 --data-folder ${WORK}/data
                        --font-file ${WORK}/no-such-font.ttf
                RESULT_VARIABLE status ERROR_VARIABLE err TIMEOUT 60)
if(status EQUAL 0 OR NOT err MATCHES "cannot draw: cannot open the font file")
  message(FATAL_ERROR "a missing font gave status ${status}:\n${err}")
endif()
if(EXISTS ${WORK}/none.png)
  message(FATAL_ERROR "a run that cannot draw wrote a screenshot")
endif()
file(REMOVE_RECURSE ${WORK})
