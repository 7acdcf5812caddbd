// What the external engine and the thumbnailer share on GStreamer: start-up,
// the frame sink, reading a sample's pixels and bus messages.
#pragma once

#include <gst/gst.h>

#include <QByteArray>
#include <QString>

#include "platform/media/vx_video_convert.h"

// Initialises GStreamer once per process. False (with the reason) when it cannot start.
bool EnsureGStreamer(QString* Error = nullptr);

// playbin's own flag values (GstPlayFlags is not in an installed header).
constexpr guint kPlayFlagVideo = 0x1;
constexpr guint kPlayFlagAudio = 0x2;

// A playbin for Uri whose video goes to an appsink of BGRx frames with square
// pixels (returned in Sink, owned by the playbin). Without Sync (frames taken as
// fast as they decode) the sound goes nowhere. Null when the elements are missing.
GstElement* MakeFramePlaybin(const QByteArray& Uri, bool Sync, GstElement** Sink);

// Width, height and stride of a sample's first plane; false for a sample
// without usable video caps.
bool SampleGeometry(GstSample* Sample, int* Width, int* Height, int* Stride);

// Copies a BGRx sample into Target within both sizes, alpha set to 255.
bool CopyBgrxSample(GstSample* Sample, const TvxPixelRows& Target);

// The text of an error or warning message, its debug detail left out.
QString MessageText(GstMessage* Message);

// Number of video streams playbin found (after preroll).
int VideoStreamCount(GstElement* Playbin);

struct TvxGstUnref {
  void operator()(GstElement* e) const { gst_object_unref(e); }
  void operator()(GstBus* b) const { gst_object_unref(b); }
  void operator()(GstMessage* m) const { gst_message_unref(m); }
  void operator()(GstSample* s) const { gst_sample_unref(s); }
};
