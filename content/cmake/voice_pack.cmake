# Records one voice pack: a zip of 0.mp3, 1.mp3, ... holding the phrases of one category or topic
# in order, spoken by espeak-ng and encoded by lame.
# cmake -DDOC=<categories or psychology json> -DINDEX=<category index> -DVOICE_ID=<pack id>
#       -DESPEAK_VOICE=<voice> -DSPEED=<wpm> -DPITCH=<0-99> -DESPEAK=<espeak-ng> -DLAME=<lame>
#       -DSTAGE_DIR=<scratch folder of this pack> -DOUT=<zip> -P voice_pack.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/content_checks.cmake")

foreach(required DOC INDEX VOICE_ID ESPEAK_VOICE SPEED PITCH ESPEAK LAME STAGE_DIR OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "voice_pack.cmake: ${required} is not set")
  endif()
endforeach()

# Speech is mono; 32 kbit/s keeps a short phrase near ten kilobytes and still clear.
set(bitrate 32)

file(READ "${DOC}" text)
content_get(phraseCount "${DOC}" "${text}" ARRAY categories ${INDEX} phrases)
if(phraseCount EQUAL 0)
  content_fail("${DOC}" "${VOICE_ID}: the category has no phrases")
endif()
file(MAKE_DIRECTORY "${STAGE_DIR}")

# A recording is kept while its text and voice stay the same, so editing one phrase re-records
# only that phrase.
set(names "")
math(EXPR last "${phraseCount} - 1")
foreach(i RANGE ${last})
  content_get_text(phrase "${DOC}" "${text}" categories ${INDEX} phrases ${i})
  set(key "${ESPEAK_VOICE} ${SPEED} ${PITCH} ${bitrate}\n${phrase}")
  set(keyFile "${STAGE_DIR}/${i}.key")
  set(mp3 "${STAGE_DIR}/${i}.mp3")
  set(current "")
  if(EXISTS "${keyFile}" AND EXISTS "${mp3}")
    file(READ "${keyFile}" current)
  endif()
  if(NOT current STREQUAL key)
    file(REMOVE "${keyFile}")
    content_write("${STAGE_DIR}/${i}.txt" "${phrase}\n")
    execute_process(
      COMMAND "${ESPEAK}" -v "${ESPEAK_VOICE}" -s "${SPEED}" -p "${PITCH}" -w "${STAGE_DIR}/${i}.wav"
        -f "${STAGE_DIR}/${i}.txt"
      RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
      content_fail("${VOICE_ID}" "espeak-ng failed on phrase ${i} (${result}): ${error}")
    endif()
    execute_process(
      COMMAND "${LAME}" --quiet -m m -b ${bitrate} "${STAGE_DIR}/${i}.wav" "${mp3}.tmp"
      RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
      content_fail("${VOICE_ID}" "lame failed on phrase ${i} (${result}): ${error}")
    endif()
    file(RENAME "${mp3}.tmp" "${mp3}")
    file(REMOVE "${STAGE_DIR}/${i}.wav")
    content_write("${keyFile}" "${key}")
  endif()
  list(APPEND names "${i}.mp3")
endforeach()

get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(REMOVE "${OUT}.tmp")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}.tmp" --format=zip ${names}
  WORKING_DIRECTORY "${STAGE_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  content_fail("${OUT}" "packing failed (${result})")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
