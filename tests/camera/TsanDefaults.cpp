// ThreadSanitizer defaults for the camera tests (read only by a ThreadSanitizer build).
//
// GLib and GStreamer are not instrumented: the locks, reference counts and buffer pools through
// which they hand frames between their streaming threads and ours are invisible to it, while the
// memcpy and memset calls they make are still seen through its interceptors. A frame written by
// GStreamer's converter and then read by our copy would look like a race. Ignoring the accesses
// that interceptors see on behalf of uninstrumented libraries removes exactly those; every access
// made by our own (instrumented) code is still checked. tsan.supp covers what remains inside them.

extern "C" char const* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
