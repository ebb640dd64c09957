# Lays out the documents that every language shares: the configuration, music and pictures.
# cmake -DSRC_DIR=<content/src> -DKEYS_FILE=<key list> -DOUT_DIR=<layout folder> -P build_shared.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/content_checks.cmake")

foreach(required SRC_DIR KEYS_FILE OUT_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "build_shared.cmake: ${required} is not set")
  endif()
endforeach()

content_read_keys(keys "${KEYS_FILE}")

file(READ "${SRC_DIR}/config.json" config)
content_check_config("src/config.json" "${config}")

file(READ "${SRC_DIR}/music.json" music)
content_check_music("src/music.json" "${music}" "${keys}")

file(READ "${SRC_DIR}/pictures.json" pictures)
content_check_pictures("src/pictures.json" "${pictures}")

content_write("${OUT_DIR}/config.json" "${config}")
content_write("${OUT_DIR}/music.json" "${music}")
content_write("${OUT_DIR}/pictures.json" "${pictures}")
