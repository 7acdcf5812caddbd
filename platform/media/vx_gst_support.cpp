/*
 * Wraps GStreamer start-up, a playbin that hands decoded BGRx frames to an appsink, and the
 * reading of samples and bus messages. EnsureGStreamer must succeed before MakeFramePlaybin is
 * used. A sample pulled from the returned sink is measured with SampleGeometry and copied with
 * CopyBgrxSample into the caller's rows, which come out opaque. MessageText turns error and
 * warning messages into text. The only shared state is the once-only start-up result.
 */
#include "platform/media/vx_gst_support.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <mutex>

bool EnsureGStreamer(QString* Error) {
  static std::once_flag once;
  static bool ok = false;
  static QString reason;
  // call_once makes start-up thread-safe and single. A failure is remembered, so later calls
  // return the same reason without trying again.
  std::call_once(once, [] {
    GError* err = nullptr;
    ok = gst_init_check(nullptr, nullptr, &err);
    if (!ok) {
      reason = QString::fromUtf8(err ? err->message : "GStreamer could not start");
      if (err) g_error_free(err);
    }
  });
  if (!ok && Error) *Error = reason;
  return ok;
}

GstElement* MakeFramePlaybin(const QByteArray& Uri, bool Sync, GstElement** Sink) {
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  // If only one element could be made, it is released here so that nothing leaks.
  if (!playbin || !sink) {
    if (playbin) gst_object_unref(playbin);
    if (sink) gst_object_unref(sink);
    return nullptr;
  }
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "pixel-aspect-ratio",
                                      GST_TYPE_FRACTION, 1, 1, nullptr);
  // max-buffers bounds the queued frames to 2. With enable-last-sample off, the sink keeps no
  // reference to the last frame. Sync paces delivery to the clock.
  g_object_set(sink, "caps", caps, "sync", gboolean(Sync), "enable-last-sample", FALSE, "max-buffers", 2u,
               nullptr);
  // Setting the property takes its own reference to the caps, so this one is dropped.
  gst_caps_unref(caps);
  g_object_set(playbin, "uri", Uri.constData(), "video-sink", sink, nullptr);  // playbin takes the sink
  if (!Sync) {
    // Frames taken as fast as they decode are never heard: open no sound device.
    if (GstElement* quiet = gst_element_factory_make("fakesink", nullptr)) g_object_set(playbin, "audio-sink", quiet, nullptr);
  }
  *Sink = sink;
  return playbin;
}

bool SampleGeometry(GstSample* Sample, int* Width, int* Height, int* Stride) {
  GstVideoInfo info;
  GstCaps* caps = Sample ? gst_sample_get_caps(Sample) : nullptr;
  // A null sample returns false without touching the outputs. The stride may exceed width·4 when
  // rows are padded.
  if (!caps || !gst_video_info_from_caps(&info, caps)) return false;
  *Width = GST_VIDEO_INFO_WIDTH(&info);
  *Height = GST_VIDEO_INFO_HEIGHT(&info);
  *Stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
  return *Width > 0 && *Height > 0;
}

bool CopyBgrxSample(GstSample* Sample, const TvxPixelRows& Target) {
  GstVideoInfo info;
  GstCaps* caps = gst_sample_get_caps(Sample);
  GstBuffer* buffer = gst_sample_get_buffer(Sample);
  if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return false;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return false;
  // Only the overlap of frame and target is copied: a 1920×1080 frame into 1280×720 rows gives the
  // top-left 1280×720. Rows are copied one by one because the frame stride and the target's
  // BytesPerLine can differ.
  const int w = std::min(GST_VIDEO_FRAME_WIDTH(&frame), Target.Width);
  const int h = std::min(GST_VIDEO_FRAME_HEIGHT(&frame), Target.Height);
  const auto* src = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
  for (int y = 0; y < h; ++y) {
    // The qsizetype casts keep the row offset from overflowing int on large frames.
    auto* dst = reinterpret_cast<quint32*>(Target.Bits + qsizetype(y) * Target.BytesPerLine);
    std::memcpy(dst, src + qsizetype(y) * stride, size_t(std::max(w, 0)) * 4);
    for (int x = 0; x < w; ++x) dst[x] |= 0xFF000000u;  // the fourth byte of BGRx means nothing
  }
  // Every early return above happens before the map, so this is the one place the mapping needs
  // releasing.
  gst_video_frame_unmap(&frame);
  return true;
}

QString MessageText(GstMessage* Message) {
  GError* err = nullptr;
  gchar* debug = nullptr;
  // Any other message type leaves err null and produces the fallback text.
  if (GST_MESSAGE_TYPE(Message) == GST_MESSAGE_ERROR)
    gst_message_parse_error(Message, &err, &debug);
  else if (GST_MESSAGE_TYPE(Message) == GST_MESSAGE_WARNING)
    gst_message_parse_warning(Message, &err, &debug);
  QString text = QString::fromUtf8(err ? err->message : "unknown GStreamer error");
  if (err) g_error_free(err);
  g_free(debug);
  return text;
}

int VideoStreamCount(GstElement* Playbin) {
  gint n = 0;
  // Stays 0 until playbin has prerolled and found its streams.
  g_object_get(Playbin, "n-video", &n, nullptr);
  return n;
}
