#!/usr/bin/env bash
# Makes the sample app's small media files from Debian's tools (GStreamer's
# test sources and ImageMagick). The results are committed; run this again
# only to change them.
set -euo pipefail
cd "$(dirname "$0")/www"
# One second of a 660 Hz tone, Vorbis in Ogg.
gst-launch-1.0 -q audiotestsrc num-buffers=44 freq=660 volume=0.4 \
  ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! vorbisenc quality=0.1 \
  ! oggmux ! filesink location=media/chime.ogg
# Two seconds of the moving ball test pattern, VP8 in WebM.
gst-launch-1.0 -q videotestsrc num-buffers=50 pattern=ball \
  ! video/x-raw,width=160,height=120,framerate=25/1 ! videoconvert \
  ! vp8enc target-bitrate=100000 deadline=1 ! webmmux \
  ! filesink location=media/ball.webm
# A 96x96 badge.
convert -size 96x96 radial-gradient:'#ffd54f-#e65100' \
  -fill '#1a237e' -draw 'circle 48,48 48,20' -strip images/badge.png
