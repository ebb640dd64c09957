# How each background track of src/music.json is made: a pad of slowly beating sine pairs over
# filtered noise, each track in its own key and mood.
# name|seconds|tones in Hz (comma separated)|noise (pinknoise, brownnoise or whitenoise)|noise level
#   |lowpass Hz|tremolo Hz|tremolo depth %|picture colours (from-to, for the preview image)
set(CONTENT_MUSIC_TABLE
  # D major, open and bright: the default track.
  "morning_stillness|150|146.83,220.00,293.66,369.99|pinknoise|0.04|2400|0.12|25|#f6d8a8-#5c8fb8"
  # A minor under a rain-like hiss.
  "rain_on_leaves|120|110.00,164.81,261.63|pinknoise|0.35|3200|0.30|20|#4f7a5a-#1d2f2a"
  # Low C minor, dark and slow for sleep.
  "night_harbour|180|65.41,98.00,155.56,196.00|brownnoise|0.12|900|0.07|35|#0e1a33-#3a4f7a"
  # F major over a soft surf of brown noise.
  "warm_sand|120|87.31,130.81,174.61,220.00|brownnoise|0.30|1400|0.09|45|#f2c98a-#b8734a"
  # E major, high and airy.
  "inner_light|150|164.81,246.94,329.63,415.30|pinknoise|0.03|3600|0.18|20|#fff4d6-#e0a85c"
  # G suspended, hovering without resolving.
  "quiet_orbit|120|98.00,146.83,196.00,261.63|whitenoise|0.01|2000|0.20|30|#2b2150-#8a7cc8"
  # B flat fifths rising and falling like a tide.
  "slow_tide|150|116.54,174.61,233.08|brownnoise|0.40|1100|0.06|70|#1f4f6e-#7fb8c8"
  # A major under a breath of filtered noise.
  "forest_breath|120|110.00,164.81,220.00,277.18|pinknoise|0.20|1800|0.10|40|#2f5d3a-#a8c98a"
  # E flat major, soft and high, a short lullaby.
  "starlit_lullaby|100|155.56,196.00,233.08,311.13|pinknoise|0.02|2600|0.25|25|#141a3d-#c8b8f0")

# content_music_settings(<prefix> <name>): sets <prefix>_FOUND and one variable per column.
function(content_music_settings prefix name)
  set(${prefix}_FOUND FALSE PARENT_SCOPE)
  foreach(row IN LISTS CONTENT_MUSIC_TABLE)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 rowName)
    if(rowName STREQUAL name)
      set(column 1)
      foreach(field SECONDS TONES NOISE NOISE_LEVEL LOWPASS TREMOLO TREMOLO_DEPTH COLOURS)
        list(GET row ${column} value)
        set(${prefix}_${field} "${value}" PARENT_SCOPE)
        math(EXPR column "${column} + 1")
      endforeach()
      set(${prefix}_FOUND TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()
