/*
 * Converts a video frame into rows of opaque 32-bit words with bytes B, G, R, A, working on the
 * CPU. ConvertVideoFrame clips the work to the smaller of frame and target. Formats that
 * CanConvertDirectly rejects go through QImage conversion. All other formats are mapped and
 * written row by row. Planar, semi-planar and packed YUV feed ConvertRow through per-format byte
 * accessors and a fixed-point matrix from MatrixFor. Packed RGB formats are reordered by the byte
 * positions RgbLayout gives. CanConvertDirectly and the switch in ConvertVideoFrame must accept
 * the same formats.
 */
#include "platform/media/vx_video_convert.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

using PF = QVideoFrameFormat::PixelFormat;

// Y'CbCr to R'G'B' in 16.16 fixed point: R = Y*cy + V*rv, G = Y*cy - U*gu - V*gv,
// B = Y*cy + U*bu, with Y offset by yOff and U, V by 128.
struct TYuvMatrix {
  // Coefficients are in 16.16 fixed point. yOff is 0 for full range and 16 for limited range.
  int yOff, cy, rv, gu, gv, bu;
};

// Rounds to nearest for non-negative v: Fix(1.0) is 65536 and Fix(1.402) is 91881.
constexpr int Fix(double v) { return int(v * 65536.0 + 0.5); }

TYuvMatrix MatrixFor(const QVideoFrameFormat& format) {
  QVideoFrameFormat::ColorSpace space = format.colorSpace();
  // When the stream names no colour space, frames 720 rows or taller are taken as BT.709 and
  // smaller ones as BT.601.
  if (space == QVideoFrameFormat::ColorSpace_Undefined)
    space = format.frameHeight() >= 720 ? QVideoFrameFormat::ColorSpace_BT709
                                        : QVideoFrameFormat::ColorSpace_BT601;
  // Coefficients Kr, Kb of each standard.
  double kr = 0.299, kb = 0.114;
  if (space == QVideoFrameFormat::ColorSpace_BT709) {
    kr = 0.2126;
    kb = 0.0722;
  } else if (space == QVideoFrameFormat::ColorSpace_BT2020) {
    kr = 0.2627;
    kb = 0.0593;
  }
  const double kg = 1.0 - kr - kb;
  // JPEG frames count as full range whatever range they report.
  const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full ||
                    format.pixelFormat() == PF::Format_Jpeg;
  // Limited range stretches luma's 219 steps (16..235) and chroma's 224 steps to cover 0..255.
  const double ys = full ? 1.0 : 255.0 / 219.0;
  const double cs = full ? 1.0 : 255.0 / 224.0;
  TYuvMatrix m;
  m.yOff = full ? 0 : 16;
  m.cy = Fix(ys);
  // Full-range BT.601 gives rv = 2*(1-0.299) = 1.402 and gu = 2*0.886*0.114/0.587, about 0.344.
  m.rv = Fix(2.0 * (1.0 - kr) * cs);
  m.bu = Fix(2.0 * (1.0 - kb) * cs);
  m.gu = Fix(2.0 * (1.0 - kb) * kb / kg * cs);
  m.gv = Fix(2.0 * (1.0 - kr) * kr / kg * cs);
  return m;
}

inline quint32 Pack(int r, int g, int b) {
  // Drops the 16 fraction bits, then clamps. Limited-range Y=235 with neutral chroma gives
  // (219*76309+32768)>>16 = 255, and Y below 16 goes negative and clamps to 0.
  r = std::clamp(r >> 16, 0, 255);
  g = std::clamp(g >> 16, 0, 255);
  b = std::clamp(b >> 16, 0, 255);
  return 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// One output row from a luma row and per-pixel-pair chroma (4:2:x).
// uAt(k) and vAt(k) give the chroma of pixels 2k and 2k+1; yAt(x) the luma.
template <class YAt, class UAt, class VAt>
inline void ConvertRow(quint32* out, int width, const TYuvMatrix& m, YAt yAt, UAt uAt, VAt vAt) {
  // Half a unit, added once per channel through the chroma terms, so the shift in Pack rounds to
  // nearest.
  const int round = 1 << 15;
  // Steps by pixel pairs that share one chroma sample. With an odd width the last pair still reads
  // its chroma but writes only pixel x.
  for (int x = 0; x < width; x += 2) {
    const int k = x >> 1;
    const int u = uAt(k) - 128, v = vAt(k) - 128;
    const int r = v * m.rv + round;
    const int g = round - u * m.gu - v * m.gv;
    const int b = u * m.bu + round;
    const int y0 = (yAt(x) - m.yOff) * m.cy;
    out[x] = Pack(y0 + r, y0 + g, y0 + b);
    if (x + 1 < width) {
      const int y1 = (yAt(x + 1) - m.yOff) * m.cy;
      out[x + 1] = Pack(y1 + r, y1 + g, y1 + b);
    }
  }
}

// Byte positions of B, G, R and alpha (-1: none) in a packed 32-bit format.
struct TRgbLayout {
  // Each value is a byte offset within one 4-byte pixel.
  int b, g, r, a;
};

// Fills l and returns true only for the listed 4-byte RGB formats; for any other format l is left
// as it was.
bool RgbLayout(PF format, TRgbLayout& l) {
  switch (format) {
    case PF::Format_BGRA8888:
    case PF::Format_BGRA8888_Premultiplied: l = {0, 1, 2, 3}; return true;
    case PF::Format_BGRX8888: l = {0, 1, 2, -1}; return true;
    case PF::Format_ARGB8888:
    case PF::Format_ARGB8888_Premultiplied: l = {3, 2, 1, 0}; return true;
    case PF::Format_XRGB8888: l = {3, 2, 1, -1}; return true;
    case PF::Format_RGBA8888: l = {2, 1, 0, 3}; return true;
    case PF::Format_RGBX8888: l = {2, 1, 0, -1}; return true;
    case PF::Format_ABGR8888: l = {1, 2, 3, 0}; return true;
    case PF::Format_XBGR8888: l = {1, 2, 3, -1}; return true;
    default: return false;
  }
}

}  // namespace

bool CanConvertDirectly(QVideoFrameFormat::PixelFormat Format) {
  TRgbLayout l;
  switch (Format) {
    case PF::Format_YUV420P:
    case PF::Format_YV12:
    case PF::Format_NV12:
    case PF::Format_NV21:
    case PF::Format_YUV422P:
    case PF::Format_YUYV:
    case PF::Format_UYVY:
      return true;
    default:
      return RgbLayout(Format, l);
  }
}

bool ConvertVideoFrame(const QVideoFrame& Frame, const TvxPixelRows& Target) {
  // An invalid frame or a target without memory fails before anything is written.
  if (!Frame.isValid() || !Target.Bits) return false;
  QVideoFrame frame(Frame);  // mapping is not const; the copy shares the buffer
  // A zero-sized overlap writes nothing and still counts as success.
  const int w = std::min(frame.width(), Target.Width);
  const int h = std::min(frame.height(), Target.Height);
  if (w <= 0 || h <= 0) return true;
  const PF format = frame.pixelFormat();
  auto outRow = [&](int y) { return reinterpret_cast<quint32*>(Target.Bits + qsizetype(y) * Target.BytesPerLine); };

  if (!CanConvertDirectly(format)) {
    // Rare formats (10-bit, Y-only, JPEG): Qt's own path, slow but correct.
    const QImage img = frame.toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return false;
    // Rows and columns are also limited by the converted image, whose size may differ from the
    // frame's.
    for (int y = 0; y < std::min(h, img.height()); ++y) {
      const auto* src = reinterpret_cast<const quint32*>(img.constScanLine(y));
      quint32* dst = outRow(y);
      for (int x = 0; x < std::min(w, img.width()); ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return true;
  }
  // Plane pointers and strides are valid only between this map and the unmap at the end.
  if (!frame.map(QVideoFrame::ReadOnly)) return false;
  const TYuvMatrix m = MatrixFor(frame.surfaceFormat());
  auto plane = [&](int i) { return static_cast<const uchar*>(frame.bits(i)); };
  auto stride = [&](int i) { return qsizetype(frame.bytesPerLine(i)); };
  TRgbLayout l;
  switch (format) {
    case PF::Format_YUV420P:
    case PF::Format_YV12:
    case PF::Format_YUV422P: {
      const bool vFirst = format == PF::Format_YV12;
      // In 4:2:0 two luma rows share one chroma row, so row 5 reads chroma row 2; 4:2:2 has one
      // chroma row per luma row. YV12 stores V before U, so planes 1 and 2 swap.
      const int chromaShift = format == PF::Format_YUV422P ? 0 : 1;
      const uchar *yp = plane(0), *up = plane(vFirst ? 2 : 1), *vp = plane(vFirst ? 1 : 2);
      const qsizetype ys = stride(0), us = stride(vFirst ? 2 : 1), vs = stride(vFirst ? 1 : 2);
      for (int y = 0; y < h; ++y) {
        const uchar* yr = yp + y * ys;
        const uchar* ur = up + (y >> chromaShift) * us;
        const uchar* vr = vp + (y >> chromaShift) * vs;
        ConvertRow(outRow(y), w, m, [yr](int x) { return int(yr[x]); }, [ur](int k) { return int(ur[k]); },
                   [vr](int k) { return int(vr[k]); });
      }
      break;
    }
    case PF::Format_NV12:
    case PF::Format_NV21: {
      // Chroma sits in one interleaved plane at half height. NV12 holds U,V pairs and NV21 holds
      // V,U pairs, so pair k lies at bytes 2k and 2k+1.
      const int uo = format == PF::Format_NV12 ? 0 : 1, vo = 1 - uo;
      const uchar *yp = plane(0), *cp = plane(1);
      const qsizetype ys = stride(0), cs = stride(1);
      for (int y = 0; y < h; ++y) {
        const uchar* yr = yp + y * ys;
        const uchar* cr = cp + (y >> 1) * cs;
        ConvertRow(outRow(y), w, m, [yr](int x) { return int(yr[x]); }, [cr, uo](int k) { return int(cr[2 * k + uo]); },
                   [cr, vo](int k) { return int(cr[2 * k + vo]); });
      }
      break;
    }
    case PF::Format_YUYV:
    case PF::Format_UYVY: {
      // Four bytes per pixel pair: Y0 U Y1 V, or U Y0 V Y1.
      const int yo = format == PF::Format_YUYV ? 0 : 1, uo = 1 - yo, vo = uo + 2;
      const uchar* p = plane(0);
      const qsizetype s = stride(0);
      for (int y = 0; y < h; ++y) {
        const uchar* r = p + y * s;
        ConvertRow(outRow(y), w, m, [r, yo](int x) { return int(r[2 * x + yo]); }, [r, uo](int k) { return int(r[4 * k + uo]); },
                   [r, vo](int k) { return int(r[4 * k + vo]); });
      }
      break;
    }
    default:
      if (RgbLayout(format, l)) {
        const uchar* p = plane(0);
        const qsizetype s = stride(0);
        const bool premultiplied = format == PF::Format_BGRA8888_Premultiplied ||
                                   format == PF::Format_ARGB8888_Premultiplied;
        // The layer is opaque: straight colours are shown as they are, colours
        // premultiplied by a lower alpha are brought back first.
        for (int y = 0; y < h; ++y) {
          const uchar* r = p + y * s;
          quint32* dst = outRow(y);
          // Only straight BGRA and BGRX already match the target's byte order, so those rows are
          // copied whole and then the alpha byte is forced to 255.
          if (l.b == 0 && l.g == 1 && l.r == 2 && !premultiplied) {
            std::memcpy(dst, r, size_t(w) * 4);
            for (int x = 0; x < w; ++x) dst[x] |= 0xFF000000u;
            continue;
          }
          for (int x = 0; x < w; ++x) {
            const uchar* px = r + 4 * x;
            int rr = px[l.r], gg = px[l.g], bb = px[l.b];
            // Alpha 0 or 255 leaves the colour as stored. With a=128, a stored 64 becomes
            // 64*255/128 = 127, and any result is capped at 255.
            if (premultiplied && l.a >= 0 && px[l.a] > 0 && px[l.a] < 255) {
              const int a = px[l.a];
              rr = std::min(255, rr * 255 / a);
              gg = std::min(255, gg * 255 / a);
              bb = std::min(255, bb * 255 / a);
            }
            dst[x] = 0xFF000000u | quint32(rr) << 16 | quint32(gg) << 8 | quint32(bb);
          }
        }
      }
      break;
  }
  frame.unmap();
  return true;
}
