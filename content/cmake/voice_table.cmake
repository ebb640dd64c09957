# Which espeak-ng voice speaks for each narrator of the sample content. The narrator is named by
# the voice's imageType, the same in every category; the language is that of the texts.

# language|imageType|espeak-ng voice|words per minute|pitch (0-99)
set(CONTENT_VOICE_TABLE
  "en|allison|en+f3|150|62"
  "en|laura|en+f4|142|52"
  "en|james|en+m3|145|42"
  "en|kevin|en+m7|150|34"
  "ru|alena|ru+f2|150|62"
  "ru|svetlana|ru+f4|142|52"
  "ru|pavel|ru+m3|145|42"
  "ru|mikhail|ru+m1|140|34")
# A narrator missing from the table gets one of these, picked by a hash of its name so that it
# keeps the same voice from build to build. variant|words per minute|pitch
set(CONTENT_VOICE_FALLBACK "f2|150|58" "f5|145|50" "m2|145|45" "m4|150|38")

# content_voice_settings(<prefix> <language> <imageType> <category|topic>)
# Sets <prefix>_VOICE, <prefix>_SPEED and <prefix>_PITCH. Topics are long talks, read more slowly.
function(content_voice_settings prefix language imageType kind)
  set(fields "")
  foreach(row IN LISTS CONTENT_VOICE_TABLE)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 rowLanguage)
    list(GET row 1 rowName)
    if(rowLanguage STREQUAL language AND rowName STREQUAL imageType)
      list(SUBLIST row 2 3 fields)
      break()
    endif()
  endforeach()
  if(NOT fields)
    string(MD5 hash "${imageType}")
    string(SUBSTRING "${hash}" 0 2 digits)
    list(LENGTH CONTENT_VOICE_FALLBACK count)
    math(EXPR pick "0x${digits} % ${count}")
    list(GET CONTENT_VOICE_FALLBACK ${pick} fields)
    string(REPLACE "|" ";" fields "${fields}")
    list(GET fields 0 variant)
    list(REMOVE_AT fields 0)
    list(INSERT fields 0 "${language}+${variant}")
  endif()
  list(GET fields 0 voice)
  list(GET fields 1 speed)
  list(GET fields 2 pitch)
  if(kind STREQUAL "topic")
    math(EXPR speed "${speed} - 12")
  endif()
  set(${prefix}_VOICE "${voice}" PARENT_SCOPE)
  set(${prefix}_SPEED "${speed}" PARENT_SCOPE)
  set(${prefix}_PITCH "${pitch}" PARENT_SCOPE)
endfunction()
