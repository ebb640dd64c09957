# Makes one background track with sox (and lame for MP3).
# cmake -DNAME=<track> -DOUT=<file .mp3 or .ogg> -DSTAGE_DIR=<scratch> -DSOX=<sox> -DLAME=<lame>
#       -P music_track.cmake
# The sound comes from music_table.cmake.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/content_checks.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/music_table.cmake")

foreach(required NAME OUT STAGE_DIR SOX LAME)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "music_track.cmake: ${required} is not set")
  endif()
endforeach()
content_music_settings(track "${NAME}")
if(NOT track_FOUND)
  content_fail("content/cmake/music_table.cmake" "no settings for the track '${NAME}'")
endif()

# Every tone is a pair of sines a little apart, one per side, so each beats slowly and the pad
# moves; the noise sits in both sides. sox gives each generator its own channel and remix folds
# them into stereo.
string(REPLACE "," ";" tones "${track_TONES}")
list(LENGTH tones toneCount)
set(generators "")
set(left "")
set(right "")
set(channel 1)
math(EXPR toneLevel "100 / (${toneCount} + 1)")
set(toneLevel "0.${toneLevel}")
if(toneLevel MATCHES "^0\\.[0-9]$")
  string(REPLACE "0." "0.0" toneLevel "${toneLevel}")
endif()
foreach(tone IN LISTS tones)
  # 0.3 % apart: a slow beat in the low notes. Tones are written with two decimals, and math()
  # knows only integers, so the pair is worked out in hundredths.
  if(NOT tone MATCHES "^[0-9]+\\.[0-9][0-9]$")
    content_fail("content/cmake/music_table.cmake" "${NAME}: tone '${tone}' should have two decimals")
  endif()
  string(REPLACE "." "" toneCents "${tone}")
  math(EXPR detunedCents "${toneCents} * 1003 / 1000")
  string(REGEX REPLACE "([0-9][0-9])$" ".\\1" detuned "${detunedCents}")
  list(APPEND generators sine "${tone}" sine "${detuned}")
  list(APPEND left "${channel}v${toneLevel}")
  math(EXPR channel "${channel} + 1")
  list(APPEND right "${channel}v${toneLevel}")
  math(EXPR channel "${channel} + 1")
endforeach()
list(APPEND generators "${track_NOISE}")
list(APPEND left "${channel}v${track_NOISE_LEVEL}")
list(APPEND right "${channel}v${track_NOISE_LEVEL}")
string(JOIN "," left ${left})
string(JOIN "," right ${right})

math(EXPR fadeOut "${track_SECONDS} / 10")
file(MAKE_DIRECTORY "${STAGE_DIR}")
set(wav "${STAGE_DIR}/${NAME}.tmp.wav")
execute_process(
  COMMAND "${SOX}" -r 32000 -c ${channel} -n -b 16 -c 2 "${wav}"
    synth ${track_SECONDS} ${generators}
    remix "${left}" "${right}"
    lowpass ${track_LOWPASS}
    tremolo ${track_TREMOLO} ${track_TREMOLO_DEPTH}
    reverb 60
    fade q 6 ${track_SECONDS} ${fadeOut}
    gain -n -4
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  content_fail("${NAME}" "sox failed (${result}): ${error}")
endif()

get_filename_component(ext "${OUT}" LAST_EXT)
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
if(ext STREQUAL ".mp3")
  execute_process(COMMAND "${LAME}" --quiet -b 64 "${wav}" "${OUT}.tmp"
    RESULT_VARIABLE result ERROR_VARIABLE error)
  set(written "${OUT}.tmp")
elseif(ext STREQUAL ".ogg")
  # sox picks the format from the extension, so the temporary name keeps it.
  set(written "${STAGE_DIR}/${NAME}.tmp.ogg")
  execute_process(COMMAND "${SOX}" "${wav}" -C 2 "${written}"
    RESULT_VARIABLE result ERROR_VARIABLE error)
else()
  content_fail("${OUT}" "a track is .mp3 or .ogg")
endif()
if(NOT result EQUAL 0)
  content_fail("${NAME}" "encoding failed (${result}): ${error}")
endif()
file(REMOVE "${wav}")
file(RENAME "${written}" "${OUT}")
