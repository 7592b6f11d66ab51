#!/usr/bin/env bash
# gst-plugin-set.sh FOLDER: fills FOLDER with links to the GStreamer plugins that the program and
# its tests use, and prints the environment that makes GStreamer load only those, with a registry
# file of its own (one NAME=VALUE a line, for `env` or `export`).
#
# Why: GLib's quark table starts as one block of 2048 names. When more names are registered it
# moves to a larger block and drops the first one on purpose (so that lookups need no lock), and
# LeakSanitizer reports that block as a 16 KB leak from libglib's initialiser. A desktop's extra
# plugins (plugins-bad, libav, ugly) register enough element, caps and field names while the
# registry loads to pass 2048; the plugins below stay far under it (about 1,000 names). The leak
# check itself stays whole: nothing of GLib or GStreamer is suppressed.
set -euo pipefail
Folder=$1
SystemDir=$(pkg-config --variable=pluginsdir gstreamer-1.0)
# Each plugin, for what it is used:
Plugins=(
  coreelements      # capsfilter, identity, queue, typefind
  app               # appsrc and appsink: the test camera's source, every camera's sink
  videotestsrc      # the pictures of the faulty test sources
  videoconvertscale # videoconvert, for a device format the frame copy does not read
  videoconvert      # the same, in GStreamer before 1.22
  jpeg              # jpegdec and jpegenc: MJPEG cameras, the test camera's JPEG frames
  playback          # decodebin, before the converter
  typefindfunctions # decodebin's type finding
  video4linux2      # V4L2 cameras and their device provider
  pipewire          # PipeWire cameras and their device provider
  libcamera         # libcamera cameras, where installed
)
rm -rf "$Folder"
mkdir -p "$Folder"
for Plugin in "${Plugins[@]}"; do
  Library="$SystemDir/libgst$Plugin.so"
  [ -e "$Library" ] && ln -s "$Library" "$Folder/"
done
echo "GST_PLUGIN_SYSTEM_PATH_1_0=$Folder"
echo "GST_PLUGIN_PATH_1_0="
echo "GST_REGISTRY_1_0=$Folder/registry.bin"
