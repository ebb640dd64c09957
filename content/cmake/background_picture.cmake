# Draws one background picture and packs it as the application downloads it: OUT, a zip archive
# holding NAME.jpg (the full picture) and NAME-preview.jpg at its top level.
# -DNAME=… -DOUT=…/NAME.zip -DSTAGE_DIR=… -DCONVERT=…
include("${CMAKE_CURRENT_LIST_DIR}/picture_table.cmake")
content_picture_settings(picture "${NAME}")
if(NOT picture_FOUND)
  message(FATAL_ERROR "content: no drawing of the background picture '${NAME}' in picture_table.cmake")
endif()

file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}")
set(full "${NAME}.jpg")
set(preview "${NAME}-preview.jpg")
execute_process(COMMAND "${CONVERT}" ${picture_ARGS} -quality 85 "${full}"
  WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "content: drawing the background picture ${NAME} failed: ${error}")
endif()
execute_process(COMMAND "${CONVERT}" "${full}" -resize "${CONTENT_PICTURE_PREVIEW}" -quality 82 "${preview}"
  WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "content: the preview of the background picture ${NAME} failed: ${error}")
endif()

get_filename_component(outDir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${outDir}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}.tmp.zip" --format=zip "${full}" "${preview}"
  WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "content: packing the background picture ${NAME} failed: ${error}")
endif()
file(RENAME "${OUT}.tmp.zip" "${OUT}")
