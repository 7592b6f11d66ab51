# Shared by the camera end-to-end scripts (sourced after x11-session.sh, not run): what the
# picture and the camera icon show, read from screenshots taken with Shot, over the client area
# that ReadGeometry last read.
Icons="$E2eDir/../../resources/icons"

# The camera icon's resting place in the 640 x 480 client area: 51.2 pixels from (294.4, 166.4).
IconX=294
IconY=166
IconSize=52

# LitShare SHOT THRESHOLD: the share of the client area, the camera icon left out, brighter than
# THRESHOLD percent grey.
LitShare() {
    convert "$E2eShots/$1.png" -crop "${ClientWidth}x${ClientHeight}+${ClientX}+${ClientY}" +repage \
        -fill black -draw "rectangle $IconX,$IconY $(( IconX + IconSize )),$(( IconY + IconSize ))" \
        -colorspace gray -threshold "$2%" -format '%[fx:mean]' info:
}

# ChangedShare A B: the share of the client area, the camera icon left out, that differs between
# two screenshots.
ChangedShare() {
    local Crop="${ClientWidth}x${ClientHeight}+${ClientX}+${ClientY}"
    local Mask="rectangle $IconX,$IconY $(( IconX + IconSize )),$(( IconY + IconSize ))"
    convert \( "$E2eShots/$1.png" -crop "$Crop" +repage -fill black -draw "$Mask" \) \
        \( "$E2eShots/$2.png" -crop "$Crop" +repage -fill black -draw "$Mask" \) \
        -compose difference -composite -colorspace gray -threshold 10% -format '%[fx:mean]' info:
}

# PictureChangesFrom SHOT NAME: screenshots NAME until one differs from SHOT in more than 0.05 % of
# the client area, for at most 10 s; Changed is the share that differs in the last one. A second
# screenshot alone may show the same picture again: the test camera's MJPEG modes repeat a cycle
# of twelve frames, and a busy machine draws a frame late.
PictureChangesFrom() {
    Changed=0
    ShotWait 10 PictureDiffersFrom "$1" "$2"
}
PictureDiffersFrom() {
    Shot "$2"
    Changed=$(ChangedShare "$1" "$2")
    Above "$Changed" 0.0005
}

# IconShows SHOT: which of the two camera images ("camera_on" or "camera_off") the middle of the
# camera icon is closer to.
IconShows() {
    local Inner=30 Offset=11 Name Distance Best="" BestDistance=""
    convert "$E2eShots/$1.png" -crop "${IconSize}x${IconSize}+$(( ClientX + IconX ))+$(( ClientY + IconY ))" +repage \
        -crop "${Inner}x${Inner}+${Offset}+${Offset}" +repage "$E2eWork/icon.png"
    for Name in camera_on camera_off; do
        convert "$Icons/$Name.png" -background black -flatten -resize "${IconSize}x${IconSize}!" \
            -crop "${Inner}x${Inner}+${Offset}+${Offset}" +repage "$E2eWork/$Name.png"
        Distance=$(compare -metric RMSE "$E2eWork/icon.png" "$E2eWork/$Name.png" null: 2>&1 | sed 's/ .*//') || true
        if [ -z "$BestDistance" ] || awk -v A="$Distance" -v B="$BestDistance" 'BEGIN { exit !(A < B) }'; then
            Best=$Name
            BestDistance=$Distance
        fi
    done
    echo "$Best"
}

# Above VALUE LIMIT / Below VALUE LIMIT: comparisons of decimal fractions.
Above() { awk -v A="$1" -v B="$2" 'BEGIN { exit !(A > B) }'; }
Below() { awk -v A="$1" -v B="$2" 'BEGIN { exit !(A < B) }'; }
