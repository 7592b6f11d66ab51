#pragma once

// The cameras' GStreamer debug category (GST_DEBUG=zelvanecamera:4), made the default for the
// camera's own files that include this; TGstCamera's constructor registers it.

#include <gst/gst.h>

GST_DEBUG_CATEGORY_EXTERN(ZelvaneCameraDebug);
#define GST_CAT_DEFAULT ZelvaneCameraDebug
