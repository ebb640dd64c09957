# How each talk picture is drawn: convert's arguments after the canvas size, up to the output.
# A talk's image_id picks its picture, so the order matters; each is a sky, a light and a shape
# of its own, in the application's night colours.
set(contentTalkPictureCount 6)
# Anxiety: a calm sea under the moon.
set(contentTalkPicture0
  "gradient:#2b5f7a-#0b1026"
  -fill "#f4eed9" -draw "circle 220,90 220,56"
  -fill "#16324a" -draw "path 'M 0,230 Q 80,205 160,230 T 320,230 L 320,320 L 0,320 Z'"
  -fill "#0e2236" -draw "path 'M 0,265 Q 80,240 160,265 T 320,265 L 320,320 L 0,320 Z'")
# Self-worth: a warm sunrise over hills.
set(contentTalkPicture1
  "gradient:#f7c468-#7a3a66"
  -fill "#fff1c9" -draw "circle 160,210 160,160"
  -fill "#4a2546" -draw "ellipse 70,300 150,80 0,360"
  -fill "#2e1832" -draw "ellipse 260,310 160,90 0,360")
# Letting go: lanterns rising into a lavender sky.
set(contentTalkPicture2
  "gradient:#b9a6e8-#24173f"
  -fill "#f7c468" -draw "roundrectangle 70,170 100,205 8,8"
  -fill "#f9d48e" -draw "roundrectangle 150,100 176,130 7,7"
  -fill "#fbe3b0" -draw "roundrectangle 222,48 242,72 5,5"
  -fill "#1a1030" -draw "rectangle 0,280 320,320")
# The inner critic: a quiet forest with one bright star.
set(contentTalkPicture3
  "gradient:#3f7a66-#0b1a26"
  -fill "#fdf6d8" -draw "circle 240,70 240,62"
  -fill "#10281f" -draw "polygon 40,300 80,160 120,300"
  -fill "#0c1f18" -draw "polygon 110,300 160,120 210,300"
  -fill "#10281f" -draw "polygon 200,300 245,170 290,300")
# Spare pictures for talks to come: dunes at dusk, and a night of two moons.
set(contentTalkPicture4
  "gradient:#e89a6b-#3a1f4a"
  -fill "#ffe3c2" -draw "circle 90,120 90,92"
  -fill "#6a3450" -draw "path 'M 0,250 Q 120,190 320,240 L 320,320 L 0,320 Z'")
set(contentTalkPicture5
  "gradient:#5a6fc4-#0b1026"
  -fill "#eef0ff" -draw "circle 100,100 100,70"
  -fill "#a0b4ff" -draw "circle 230,160 230,146"
  -fill "#141c44" -draw "rectangle 0,270 320,320")
