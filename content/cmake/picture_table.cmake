# How each background picture of src/pictures.json is drawn: ImageMagick `convert` arguments that
# paint a 720×1500 portrait picture (gradients, skies and shapes of our own), read as a shell would
# split them. `STARS` stands for a layer of soft stars to lay over the sky with `-compose screen`.
set(CONTENT_PICTURE_WIDTH 720)
set(CONTENT_PICTURE_HEIGHT 1500)
set(CONTENT_PICTURE_PREVIEW 240x500)
set(CONTENT_PICTURE_STARS
  "( -size 240x500 xc:black -seed 11 +noise Random -colorspace gray -threshold 99.4% -scale 300% -blur 0x1.2 -level 0,40% )")
set(CONTENT_PICTURE_TABLE
  # A pale sun rising behind two ridges.
  "mountain_dawn|gradient:#1b2a5c-#f2a65a -fill #fff1c8 -draw 'circle 360,820 360,730' -fill #3b3f6b -draw 'polygon 0,1500 0,1080 140,930 260,1040 400,860 560,1010 720,900 720,1500' -fill #23264a -draw 'polygon 0,1500 0,1220 180,1110 330,1200 500,1080 720,1190 720,1500'"
  # Rows of lavender running to a low evening sun.
  "lavender_field|gradient:#ffd9b0-#c79bd6 -fill #6d4c9f -draw 'polygon 0,900 720,900 720,1500 0,1500' -stroke #a98ae0 -strokewidth 26 -draw 'line 360,900 -300,1500' -draw 'line 360,900 0,1500' -draw 'line 360,900 240,1500' -draw 'line 360,900 480,1500' -draw 'line 360,900 720,1500' -draw 'line 360,900 1020,1500' -stroke none -fill #fff3d6 -draw 'circle 360,760 360,690'"
  # A crescent moon over low hills and stars.
  "night_sky|gradient:#050a1f-#2a2f6e STARS -compose screen -composite -compose over -fill #f4f0d8 -draw 'circle 500,320 500,250' -fill #0a1030 -draw 'circle 530,300 530,240' -fill #141a3d -draw 'polygon 0,1500 0,1300 200,1240 420,1300 720,1220 720,1500'"
  # Calm water under drifting mist, all of it softened.
  "sea_mist|gradient:#dcebf2-#7fa9bd -fill #3f6f86 -draw 'rectangle 0,1000 720,1500' -fill #5d8ea5 -draw 'ellipse 160,1080 260,26 0,360' -draw 'ellipse 540,1180 300,30 0,360' -draw 'ellipse 300,1320 340,34 0,360' -fill #ffffffa0 -draw 'ellipse 200,880 420,70 0,360' -draw 'ellipse 560,960 380,60 0,360' -blur 0x8"
  # Rust-red firs against a golden sky.
  "autumn_forest|gradient:#f6d365-#c0492b -fill #5a2a1a -draw 'rectangle 0,1250 720,1500' -fill #7a3418 -draw 'polygon 40,1260 130,900 220,1260' -draw 'polygon 420,1260 540,820 660,1260' -fill #9c4a22 -draw 'polygon 200,1280 300,980 400,1280' -draw 'polygon 560,1290 640,1040 720,1290' -fill #3a1a10 -draw 'rectangle 124,1260 136,1320' -draw 'rectangle 534,1260 546,1320' -draw 'rectangle 294,1280 306,1340'"
  # Soft dunes in the afternoon heat.
  "desert_dunes|gradient:#ffe0a3-#e7875a -fill #fff6e0 -draw 'circle 520,520 520,440' -fill #d9894f -draw 'ellipse 200,1150 520,200 180,360' -fill #b8653a -draw 'ellipse 620,1300 560,220 180,360' -fill #94502f -draw 'ellipse 160,1460 620,220 180,360'"
  # Green and blue ribbons of light over a dark ridge.
  "aurora_glow|gradient:#02101a-#103040 ( -size 720x1500 xc:none -fill none -stroke #5cf2b0 -strokewidth 70 -draw 'bezier 0,500 240,300 480,700 720,420' -stroke #3fa8e0 -strokewidth 50 -draw 'bezier 0,700 260,560 460,860 720,640' -blur 0x30 ) -compose screen -composite STARS -compose screen -composite -compose over -stroke none -fill #06141c -draw 'polygon 0,1500 0,1250 160,1180 300,1260 470,1150 720,1240 720,1500'")

# The pictures of the articles, 640×360, in the order of the articles' `icon` numbers: the
# application shows icon i from assets/articles/article_<i>.jpg.
set(CONTENT_ARTICLE_PICTURE_SIZE 640x360)
set(CONTENT_ARTICLE_PICTURE_TABLE
  # A speech bubble: what affirmations are.
  "article_0|gradient:#2b2150-#8a7cc8 -fill #f7c468 -draw 'roundrectangle 170,90 470,230 40,40' -draw 'polygon 230,225 200,290 290,228' -fill #2b2150 -draw 'circle 250,160 250,146' -draw 'circle 320,160 320,146' -draw 'circle 390,160 390,146'"
  # A page and a pen: writing your own.
  "article_1|gradient:#f6d8a8-#c0705a -fill #fffaf0 -draw 'rectangle 200,60 440,310' -stroke #c9b8a0 -strokewidth 4 -draw 'line 230,120 410,120' -draw 'line 230,160 410,160' -draw 'line 230,200 410,200' -draw 'line 230,240 350,240' -stroke none -fill #2b2150 -draw 'polygon 420,80 460,100 360,290 330,300 330,270'"
  # Headphones and sound: listening.
  "article_2|gradient:#1f4f6e-#7fb8c8 -fill none -stroke #fff4d6 -strokewidth 10 -draw 'arc 220,100 420,300 180,360' -stroke none -fill #fff4d6 -draw 'roundrectangle 200,190 250,280 16,16' -draw 'roundrectangle 390,190 440,280 16,16' -fill none -stroke #f7c468 -strokewidth 6 -draw 'arc 470,130 560,230 -60,60' -draw 'arc 80,130 170,230 120,240'"
  # A moon among stars: before sleep.
  "article_3|gradient:#050a1f-#2a2f6e ( -size 213x120 xc:black -seed 3 +noise Random -colorspace gray -threshold 99.2% -scale 300% -blur 0x1 -level 0,40% ) -compose screen -composite -compose over -fill #f4f0d8 -draw 'circle 320,180 320,100' -fill #0f1640 -draw 'circle 360,160 360,90'"
  # Steps growing day by day: a habit.
  "article_4|gradient:#ffe0a3-#e7875a -fill #8a4a2a -draw 'rectangle 90,300 550,320' -fill #fff6e0 -draw 'roundrectangle 110,250 190,300 10,10' -draw 'roundrectangle 230,200 310,300 10,10' -draw 'roundrectangle 350,150 430,300 10,10' -draw 'roundrectangle 470,90 550,300 10,10' -fill #f7c468 -draw 'circle 510,60 510,40'"
  # A seedling in the sun: when it feels untrue, grow into it.
  "article_5|gradient:#2f5d3a-#a8c98a -fill #6b4a2a -draw 'rectangle 0,300 640,360' -fill #3a2a1a -draw 'rectangle 312,200 328,300' -fill #e8f5c8 -draw 'ellipse 290,200 40,18 0,360' -draw 'ellipse 350,170 40,18 0,360' -fill #f7c468 -draw 'circle 500,90 500,55'")

# content_picture_settings(<prefix> <name> [<table> <size>]): sets <prefix>_FOUND and <prefix>_ARGS,
# the convert arguments as a list, from the background table or the one named.
function(content_picture_settings prefix name)
  set(table CONTENT_PICTURE_TABLE)
  set(size "${CONTENT_PICTURE_WIDTH}x${CONTENT_PICTURE_HEIGHT}")
  if(ARGC GREATER 3)
    set(table "${ARGV2}")
    set(size "${ARGV3}")
  endif()
  set(${prefix}_FOUND FALSE PARENT_SCOPE)
  foreach(row IN LISTS ${table})
    string(FIND "${row}" "|" bar)
    string(SUBSTRING "${row}" 0 ${bar} rowName)
    if(NOT rowName STREQUAL name)
      continue()
    endif()
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${row}" ${from} -1 draw)
    string(REPLACE "STARS" "${CONTENT_PICTURE_STARS}" draw "${draw}")
    separate_arguments(args UNIX_COMMAND "-size ${size} ${draw}")
    set(${prefix}_ARGS "${args}" PARENT_SCOPE)
    set(${prefix}_FOUND TRUE PARENT_SCOPE)
    return()
  endforeach()
endfunction()
