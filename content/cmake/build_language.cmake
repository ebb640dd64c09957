# Lays out the documents of one language under the content layout.
# cmake -DLANG=<code> -DFROM=<source language> -DSRC_DIR=<content/src> -DKEYS_FILE=<key list>
#       -DOUT_DIR=<layout folder> -DSTAGE_DIR=<scratch folder> -P build_language.cmake
# A language without sources of its own (FROM differs from LANG) takes the texts of FROM; only the
# ids are moved to its own language prefix.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/content_checks.cmake")

foreach(required LANG FROM SRC_DIR KEYS_FILE OUT_DIR STAGE_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "build_language.cmake: ${required} is not set")
  endif()
endforeach()

content_read_keys(keys "${KEYS_FILE}")

function(read_source out doc file)
  set(path "${SRC_DIR}/${FROM}/${file}")
  if(NOT EXISTS "${path}")
    content_fail("src/${FROM}/${file}" "missing")
  endif()
  file(READ "${path}" text)
  if(FROM STREQUAL LANG)
    set(${doc} "src/${FROM}/${file}" PARENT_SCOPE)
  else()
    set(${doc} "${LANG} (made from src/${FROM}/${file})" PARENT_SCOPE)
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(relabel out text)
  content_relabel(text "${text}" "${FROM}" "${LANG}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes `text` as LANG.json into a scratch folder and packs it into `archive`.
function(stage_and_zip kind text archive)
  set(stage "${STAGE_DIR}/${LANG}/${kind}")
  content_write("${stage}/${LANG}.json" "${text}")
  content_zip("${archive}" "${stage}" "${LANG}.json")
endfunction()

read_source(categories categoriesDoc categories.json)
relabel(categories "${categories}")
content_check_categories(CAT "${categoriesDoc}" "${categories}" "${LANG}" category)

read_source(psychology psychologyDoc psychology.json)
relabel(psychology "${psychology}")
content_check_categories(TOPIC "${psychologyDoc}" "${psychology}" "${LANG}" topic)

# Topics and categories share the stored voice choice, and every voice id names one audio folder.
foreach(id IN LISTS TOPIC_IDS)
  if(id IN_LIST CAT_IDS)
    content_fail("${psychologyDoc}" "topic id '${id}' is also a category id")
  endif()
endforeach()
foreach(id IN LISTS TOPIC_VOICE_IDS)
  if(id IN_LIST CAT_VOICE_IDS)
    content_fail("${psychologyDoc}" "voice id '${id}' is also used by a category")
  endif()
endforeach()

# Favourites and progress follow a category across languages by the part of the id after the
# prefix, so every written language offers the same categories as English.
if(FROM STREQUAL LANG AND NOT LANG STREQUAL "en")
  foreach(pair "categories.json;CAT;category" "psychology.json;TOPIC;topic")
    list(GET pair 0 file)
    list(GET pair 1 prefix)
    list(GET pair 2 kind)
    file(READ "${SRC_DIR}/en/${file}" english)
    content_check_categories(EN "src/en/${file}" "${english}" en ${kind})
    foreach(stem IN LISTS EN_STEMS)
      if(NOT stem IN_LIST ${prefix}_STEMS)
        content_fail("src/${LANG}/${file}" "no ${kind} '${LANG}_${stem}' to match 'en_${stem}'")
      endif()
    endforeach()
    foreach(stem IN LISTS ${prefix}_STEMS)
      if(NOT stem IN_LIST EN_STEMS)
        content_fail("src/${LANG}/${file}" "${kind} '${LANG}_${stem}' has no English 'en_${stem}'")
      endif()
    endforeach()
  endforeach()
endif()

read_source(notifications notificationsDoc notifications.json)
content_check_notifications("${notificationsDoc}" "${notifications}")

read_source(articles articlesDoc articles.json)
content_check_articles("${articlesDoc}" "${articles}")

read_source(translations translationsDoc translations.json)
content_translations(translationsOut "${translationsDoc}" "${translations}" "${keys}")

read_source(voices voicesDoc voices.json)
content_check_voices("${voicesDoc}" "${voices}")

# Written only after every document of the language has passed.
stage_and_zip(categories "${categories}" "${OUT_DIR}/${LANG}.zip")
stage_and_zip(psychology "${psychology}" "${OUT_DIR}/psychology/${LANG}.zip")
stage_and_zip(notifications "${notifications}" "${OUT_DIR}/notifications/${LANG}.zip")
stage_and_zip(articles "${articles}" "${OUT_DIR}/articles/${LANG}.zip")
content_write("${OUT_DIR}/translations/${LANG}.json" "${translationsOut}")
content_write("${OUT_DIR}/voices/${LANG}.json" "${voices}")
