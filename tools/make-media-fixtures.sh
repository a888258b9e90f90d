#!/usr/bin/env bash
# Regenerates the tiny media files the web view tests play: a 4 s sine tone
# (Ogg Vorbis) and a 4 s test-pattern clip with a tone (WebM, VP8 + Vorbis),
# both small enough to commit. Needs gst-launch-1.0 (gstreamer1.0-tools).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/data/media"
mkdir -p "$out"
gst-launch-1.0 -q audiotestsrc num-buffers=172 samplesperbuffer=1024 freq=440 volume=0.2 \
  ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! vorbisenc quality=0.1 \
  ! oggmux ! filesink location="$out/tone.ogg"
gst-launch-1.0 -q webmmux name=mux ! filesink location="$out/clip.webm" \
  videotestsrc num-buffers=40 pattern=ball ! video/x-raw,width=64,height=48,framerate=10/1 \
  ! vp8enc deadline=1 target-bitrate=50000 ! mux. \
  audiotestsrc num-buffers=172 samplesperbuffer=1024 freq=660 volume=0.2 \
  ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! vorbisenc quality=0.1 ! mux.
ls -l "$out"
