// Video frames to the layer's pixels: opaque 32-bit premultiplied words
// $AARRGGBB (bytes B, G, R, A), row 0 at the top.
//
// Decoders hand out YUV frames; converting them here on the CPU, straight into
// the destination rows, costs a few milliseconds per HD frame, where Qt's own
// QVideoFrame::toImage goes through an offscreen GPU context (over a second
// for the first frame on a software renderer).
#pragma once

#include <QVideoFrame>
#include <QVideoFrameFormat>

struct TvxPixelRows {
  uchar* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  qsizetype BytesPerLine = 0;
};

// True for the formats ConvertVideoFrame converts itself; others go through
// Qt's conversion.
bool CanConvertDirectly(QVideoFrameFormat::PixelFormat Format);

// Writes Frame into Target, limited to the rows and columns both hold, with
// alpha 255. Frame need not be mapped. False when the frame cannot be read.
bool ConvertVideoFrame(const QVideoFrame& Frame, const TvxPixelRows& Target);
