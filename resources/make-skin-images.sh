#!/usr/bin/env bash
# Draws the skin images and icons of the program (resources/skin_*.png, resources/*.ico) with
# ImageMagick. The output is committed; run this again after changing a drawing:
#
#   resources/make-skin-images.sh [OUT_DIR]      (default: the folder of this script)
#
# Sizes and frame counts are what the drawing code expects (resources/skin_image_ids.h).
# Strips hold their frames side by side: normal, hover, pressed, disabled. The look is flat
# and light: white and pale grey surfaces, the suite's blue for accents (#0071BC, dark enough
# for white text on it and for blue text on white at 4.5 : 1; the code writes its caption blue
# #006AB3 as the COLORREF 0xB36A00), grey #707070 for secondary text.
set -euo pipefail

out=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

BLUE='#0071BC'
BLUE_LIGHT='#0579C2'
BLUE_DARK='#005C99'
GREY='#707070'
BORDER='#C9D2D9'
DISABLED='#E4E8EB'
DISABLED_INK='#B4BCC2'

# Same bytes for the same drawing: no time stamps or other ancillary chunks.
png() {  # png OUT.png CONVERT-ARGS...
    local name=$1
    shift
    convert "$@" -strip -define png:exclude-chunks=date,time,tIME "PNG32:$out/$name"
}
frames() {  # frames OUT.png FRAME-FILES... : joins frames left to right
    local name=$1
    shift
    convert "$@" -background none +append -strip -define png:exclude-chunks=date,time,tIME "PNG32:$out/$name"
}

# --- backgrounds -----------------------------------------------------------------------------

# 10022, 5 x 378: a blue head (rows 0-289, where the banner and the white version lines sit,
# dark enough for white text at 4.5 : 1) over a pale foot (the Install button and progress
# area). Horizontally uniform: the image is stretched from column 4 and has no right column.
png skin_dialog_background.png -size 5x290 gradient:'#0B78BE-#0067AA' \
    \( -size 5x1 xc:'#D5DEE5' \) \( -size 5x87 xc:'#F6F8FA' \) -append

# 10023, 5 x 98: the options panel, white with a pale top band and a hairline under it.
png skin_options_background.png -size 5x30 xc:'#F2F5F7' \( -size 5x1 xc:'#DDE3E8' \) \
    \( -size 5x67 xc:white \) -append

# 10015, 100 x 50: the message box, a blue head band (0-37) over a white body, grey frame.
png skin_message_box_background.png -size 100x50 xc:white \
    -fill "$BLUE" -draw 'rectangle 0,0 99,37' \
    -fill none -stroke '#B8C4CC' -draw 'rectangle 0,0 99,49'

# 10005, 210 x 143: a soft shadow around a window placed 20 pixels in on every side, a little
# heavier below.
png skin_shadow.png -size 210x143 xc:none -fill 'rgba(0,0,0,0.32)' -draw 'roundrectangle 17,18 192,127 6,6' \
    -channel RGBA -blur 0x6 +channel

# --- buttons -----------------------------------------------------------------------------------

# A rounded button face: button W H FILL STROKE OUT. The edge lies on the outer pixels, whole
# (not smeared over two), so it keeps its contrast.
button() {
    convert -size "$1x$2" xc:none -fill "$3" -stroke "$4" -strokewidth 1 \
        -draw "roundrectangle 0,0 $(($1 - 1)),$(($2 - 1)) 4,4" "PNG32:$5"
}

# 10016, 180 x 30 (4 x 45 x 30, three-part 5/40): the message-box push button, white with a
# blue edge (3 : 1 on white); the caption is drawn in blue by the code.
button 45 30 white '#2E86C1' "$tmp/push0.png"
button 45 30 '#EAF6FD' "$BLUE" "$tmp/push1.png"
button 45 30 '#D2ECFA' "$BLUE_DARK" "$tmp/push2.png"
button 45 30 '#F3F5F6' "$BORDER" "$tmp/push3.png"
frames skin_push_button.png "$tmp"/push{0,1,2,3}.png

# 10025, 824 x 36 (4 x 206 x 36, three-part 20/186): the large Install button, solid blue.
button 206 36 "$BLUE" "$BLUE" "$tmp/large0.png"
button 206 36 "$BLUE_LIGHT" "$BLUE_LIGHT" "$tmp/large1.png"
button 206 36 "$BLUE_DARK" "$BLUE_DARK" "$tmp/large2.png"
button 206 36 "$DISABLED" "$DISABLED" "$tmp/large3.png"
frames skin_large_button.png "$tmp"/large{0,1,2,3}.png

# 10019, 88 x 22 (4 x 22 x 22): the close cross, white on the blue head; a light disc on hover.
close_frame() {  # close_frame DISC INK OUT
    convert -size 22x22 xc:none -fill "$1" -draw 'circle 11,11 11,1' \
        -stroke "$2" -strokewidth 2 -draw 'line 7,7 15,15' -draw 'line 15,7 7,15' "PNG32:$3"
}
close_frame none white "$tmp/close0.png"
close_frame 'rgba(255,255,255,0.25)' white "$tmp/close1.png"
close_frame 'rgba(0,0,0,0.15)' white "$tmp/close2.png"
close_frame none 'rgba(255,255,255,0.45)' "$tmp/close3.png"
frames skin_close_button.png "$tmp"/close{0,1,2,3}.png

# 10026 / 10032, 88 x 16 (4 x 22 x 16): chevrons down (expand) and up (collapse).
chevron() {  # chevron INK POINTS OUT
    convert -size 22x16 xc:none -fill none -stroke "$1" -strokewidth 2 -draw "polyline $2" "PNG32:$3"
}
for state in 0 1 2 3; do
    ink=("$GREY" "$BLUE" "$BLUE_DARK" "$DISABLED_INK")
    chevron "${ink[$state]}" '6,5 11,10 16,5' "$tmp/expand$state.png"
    chevron "${ink[$state]}" '6,10 11,5 16,10' "$tmp/collapse$state.png"
done
frames skin_expand_arrow.png "$tmp"/expand{0,1,2,3}.png
frames skin_collapse_arrow.png "$tmp"/collapse{0,1,2,3}.png

# 10027, 88 x 22 (4 x 22 x 22): a small solid triangle pointing down.
for state in 0 1 2 3; do
    ink=("$GREY" "$BLUE" "$BLUE_DARK" "$DISABLED_INK")
    convert -size 22x22 xc:none -fill "${ink[$state]}" -draw 'polygon 7,9 15,9 11,14' "PNG32:$tmp/drop$state.png"
done
frames skin_drop_down_arrow.png "$tmp"/drop{0,1,2,3}.png

# 10031, 1600 x 22 (4 x 400 x 22, three-part 5/370): a text field whose right 30 pixels hold
# a folder glyph; the path is drawn by the code left of it.
for state in 0 1 2 3; do
    stroke=("$BORDER" "$BLUE" "$BLUE_DARK" "$DISABLED")
    fill=(white white '#F4FAFE' '#F6F7F8')
    glyph=("$GREY" "$BLUE" "$BLUE_DARK" "$DISABLED_INK")
    convert -size 400x22 xc:none -fill "${fill[$state]}" -stroke "${stroke[$state]}" \
        -draw 'roundrectangle 0.5,0.5 399.5,21.5 3,3' -stroke "${stroke[$state]}" -draw 'line 370,3 370,18' \
        -stroke none -fill "${glyph[$state]}" -draw 'rectangle 378,7 392,16' -draw 'rectangle 378,5 384,7' \
        "PNG32:$tmp/path$state.png"
done
frames skin_path_field.png "$tmp"/path{0,1,2,3}.png

# 10003, 240 x 17 (12 x 20 x 17): check box, a 13 x 13 box at (1, 2); unchecked, checked,
# mixed, each normal, hover, pressed, disabled.
box() {  # box FILL STROKE MARK OUT   (MARK: none | check | mixed, drawn in white or blue)
    local args=(-size 20x17 xc:none -fill "$1" -stroke "$2" -strokewidth 1 -draw 'roundrectangle 1.5,2.5 13.5,14.5 2,2')
    case $3 in
    check) args+=(-fill none -stroke white -strokewidth 2 -draw 'polyline 4,8 7,11 11,5') ;;
    mixed) args+=(-stroke none -fill "$BLUE" -draw 'rectangle 5,6 10,11') ;;
    esac
    convert "${args[@]}" "PNG32:$4"
}
box white '#9AA6AF' none "$tmp/cb0.png"
box white "$BLUE" none "$tmp/cb1.png"
box '#D2ECFA' "$BLUE_DARK" none "$tmp/cb2.png"
box "$DISABLED" "$DISABLED_INK" none "$tmp/cb3.png"
box "$BLUE" "$BLUE" check "$tmp/cb4.png"
box "$BLUE_LIGHT" "$BLUE_LIGHT" check "$tmp/cb5.png"
box "$BLUE_DARK" "$BLUE_DARK" check "$tmp/cb6.png"
box "$DISABLED_INK" "$DISABLED_INK" check "$tmp/cb7.png"
box white '#9AA6AF' mixed "$tmp/cb8.png"
box white "$BLUE" mixed "$tmp/cb9.png"
box '#D2ECFA' "$BLUE_DARK" mixed "$tmp/cb10.png"
box "$DISABLED" "$DISABLED_INK" none "$tmp/cb11.png"
frames skin_check_box.png "$tmp"/cb{0,1,2,3,4,5,6,7,8,9,10,11}.png

# --- glyphs and pictures ----------------------------------------------------------------------

# 10020, 18 x 18: a globe (language choice).
png skin_globe.png -size 18x18 xc:none -fill none -stroke "$GREY" -strokewidth 1.2 \
    -draw 'circle 9,9 9,2' -draw 'ellipse 9,9 3,7 0,360' -draw 'line 2,9 16,9' \
    -draw 'line 3.5,5.5 14.5,5.5' -draw 'line 3.5,12.5 14.5,12.5'

# 10018, 50 x 50: the message box's information mark, a blue disc with a white "i".
png skin_information.png -size 50x50 xc:none -fill "$BLUE" -draw 'circle 25,25 25,2' \
    -fill white -draw 'circle 25,14 25,10.5' -draw 'roundrectangle 21.5,20 28.5,39 2,2'

# 10028, 50 x 50: the error mark, a red disc with a white cross.
png skin_error.png -size 50x50 xc:none -fill '#C62828' -draw 'circle 25,25 25,2' \
    -stroke white -strokewidth 6 -draw 'line 16,16 34,34' -draw 'line 34,16 16,34'

# 10029, 50 x 50: the warning mark, an amber triangle with a dark "!".
png skin_warning.png -size 50x50 xc:none -fill '#F2A900' \
    -draw 'polygon 25,3 48,45 2,45' -fill '#202020' -draw 'roundrectangle 22,16 28,33 2,2' \
    -draw 'circle 25,39 25,36'

# A shield with a database drum on it: shield SIZE-W SIZE-H OUT (drawn for 234 x 146).
shield() {
    convert -size 234x146 xc:none \
        -fill 'rgba(255,255,255,0.18)' -draw 'circle 117,73 117,3' \
        -fill white -draw 'path "M 117,14 L 160,30 L 160,72 C 160,104 138,122 117,132 C 96,122 74,104 74,72 L 74,30 Z"' \
        -fill "$BLUE" -draw 'ellipse 117,56 24,8 0,360' -draw 'rectangle 93,56 141,96' -draw 'ellipse 117,96 24,8 0,360' \
        -fill none -stroke white -strokewidth 2 -draw 'arc 93,62 141,78 0,180' -draw 'arc 93,76 141,92 0,180' \
        -fill white -stroke none -draw 'ellipse 117,56 21,6 0,360' \
        "PNG32:$1"
}
shield "$tmp/shield.png"
# 10021, 234 x 146: the main window's picture; its width places the banner.
png skin_picture.png "$tmp/shield.png"
# 10101, 234 x 146: the banner of the main window ("image" of every language).
# A green badge with a white ring overlaps the shield's lower right edge and carries a stroked
# check mark, so the tick stands apart from the white shield.
png skin_banner.png "$tmp/shield.png" \
    -fill '#22A85A' -stroke white -strokewidth 3 -draw 'circle 158,110 158,91' \
    -fill none -stroke white -strokewidth 4 -draw 'polyline 148,110 155,117 168,102'

# 10105 / 10106, 200 x 38: the message box's logo on its blue head band, with and without
# the shield mark.
png skin_popup_logo.png -size 200x38 xc:none \
    -fill white -draw 'path "M 20,7 L 31,11 L 31,20 C 31,27 26,31 20,33 C 14,31 9,27 9,20 L 9,11 Z"' \
    -font DejaVu-Sans-Bold -pointsize 14 -fill white -annotate +40+24 'Tarvo Halvex'
png skin_popup_logo_plain.png -size 200x38 xc:none \
    -font DejaVu-Sans-Bold -pointsize 14 -fill white -annotate +14+24 'Tarvo Halvex'

# 507 / 508, 552 x 6: the progress bar lies on the blue head (rows 270-275), so neither may be
# blue: the fill is white with a pale lower edge, the track a deep navy groove. Both stand out
# from the head (#0B92DC there) at every percentage.
png skin_progress_fill.png -size 552x6 gradient:'#FFFFFF-#D8F0FC'
png skin_progress_track.png -size 552x6 xc:'#075A8A' -fill '#05476E' -draw 'line 0,0 551,0'

# --- icons ------------------------------------------------------------------------------------

# The program's icon (128) and the two frames of the blinking notification icon (509, 510).
icon() {  # icon FILL OUT.ico
    for size in 16 32 48; do
        convert -size 48x48 xc:none -fill "$1" \
            -draw 'path "M 24,2 L 43,9 L 43,24 C 43,36 34,43 24,46 C 14,43 5,36 5,24 L 5,9 Z"' \
            -fill white -draw 'ellipse 24,18 9,3 0,360' -draw 'rectangle 15,18 33,32' -draw 'ellipse 24,32 9,3 0,360' \
            -resize "${size}x${size}" "PNG32:$tmp/icon$size.png"
    done
    convert "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png" -strip "$out/$2"
}
# The lighter blue the program first had: an icon carries no text to read on it.
icon '#00A0E9' app.ico
icon '#00A0E9' tray_a.ico
icon '#9AA6AF' tray_b.ico

echo "skin images written to $out"
