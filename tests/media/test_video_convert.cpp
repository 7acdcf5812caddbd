// Decoded frames to opaque premultiplied pixels, for every layout the engines meet.
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cmath>
#include <cstring>
#include <vector>

#include "media_test_support.h"
#include "platform/media/vx_video_convert.h"
#include "platform/media/vx_video_engine.h"

namespace {

using PF = QVideoFrameFormat::PixelFormat;

// Limited-range BT.601 Y'CbCr of an sRGB colour, computed independently of
// the converter (floating point, straight from the standard's equations).
void Bt601(QRgb c, int& y, int& u, int& v) {
  // Channels are scaled to 0..1, and luma uses weights 0.299, 0.587 and 0.114. Y spans 16..235
  // (219 steps), and chroma centres on 128 with 224 steps over each difference's full span. Pure
  // red gives ey 0.299, Y 81, Cb round(128 - 37.8) = 90 and Cr 128 + 112 = 240.
  const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
  const double ey = 0.299 * r + 0.587 * g + 0.114 * b;
  y = int(std::lround(16 + 219 * ey));
  u = int(std::lround(128 + 224 * (b - ey) / 1.772));
  v = int(std::lround(128 + 224 * (r - ey) / 1.402));
}

// A 4 x 4 frame: four 2 x 2 blocks of one colour each, so chroma subsampling
// never mixes colours.
const QRgb kBlocks[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(200, 150, 60)}};
// Halving each coordinate picks the block: (3, 1) gives kBlocks[0][1], green.
QRgb BlockAt(int x, int y) { return kBlocks[y / 2][x / 2]; }

// Builds a 4 x 4 limited-range BT.601 frame in the given layout, or an invalid frame if mapping
// fails, which the caller asserts against. Layouts outside the switch get no pixels written.
QVideoFrame MakeFrame(PF format) {
  QVideoFrameFormat fmt(QSize(4, 4), format);
  fmt.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
  fmt.setColorRange(QVideoFrameFormat::ColorRange_Video);
  QVideoFrame frame(fmt);
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  // x is a byte offset within the row, not a pixel index, and rows step by the plane's stride,
  // since padding may follow each row.
  auto put = [&](int plane, int x, int y, int value) { frame.bits(plane)[y * frame.bytesPerLine(plane) + x] = uchar(value); };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const QRgb c = BlockAt(x, y);
      int Y, U, V;
      Bt601(c, Y, U, V);
      switch (format) {
        // For 4:2:0 the chroma planes are half size both ways, so each chroma byte is written four
        // times. That is harmless because its block is one colour. YV12 stores V in plane 1 and U
        // in plane 2.
        case PF::Format_YUV420P: put(0, x, y, Y); put(1, x / 2, y / 2, U); put(2, x / 2, y / 2, V); break;
        case PF::Format_YV12: put(0, x, y, Y); put(1, x / 2, y / 2, V); put(2, x / 2, y / 2, U); break;
        // For 4:2:2 chroma is halved in width only, one sample per row.
        case PF::Format_YUV422P: put(0, x, y, Y); put(1, x / 2, y, U); put(2, x / 2, y, V); break;
        // The NV12 second plane interleaves a U,V byte pair per two pixels, and (x / 2) * 2 is
        // that pair's offset. NV21 swaps the pair.
        case PF::Format_NV12: put(0, x, y, Y); put(1, (x / 2) * 2, y / 2, U); put(1, (x / 2) * 2 + 1, y / 2, V); break;
        case PF::Format_NV21: put(0, x, y, Y); put(1, (x / 2) * 2, y / 2, V); put(1, (x / 2) * 2 + 1, y / 2, U); break;
        case PF::Format_YUYV:
          // YUYV packs two pixels in four bytes: Y0 U Y1 V. For x = 3, Y goes to byte 6, U to byte
          // 5 and V to byte 7.
          put(0, 2 * x, y, Y);
          put(0, (x / 2) * 4 + 1, y, U);
          put(0, (x / 2) * 4 + 3, y, V);
          break;
        case PF::Format_UYVY:
          // UYVY orders the same four bytes U Y0 V Y1.
          put(0, 2 * x + 1, y, Y);
          put(0, (x / 2) * 4, y, U);
          put(0, (x / 2) * 4 + 2, y, V);
          break;
        case PF::Format_BGRX8888:
          // The padding byte is written as 0, so the converter must ignore it and still give
          // opaque output. RGBA carries a real alpha of 255.
          put(0, 4 * x, y, qBlue(c)); put(0, 4 * x + 1, y, qGreen(c)); put(0, 4 * x + 2, y, qRed(c)); put(0, 4 * x + 3, y, 0);
          break;
        case PF::Format_RGBA8888:
          put(0, 4 * x, y, qRed(c)); put(0, 4 * x + 1, y, qGreen(c)); put(0, 4 * x + 2, y, qBlue(c)); put(0, 4 * x + 3, y, 255);
          break;
        case PF::Format_XRGB8888:
          // XRGB puts the padding byte first, ahead of red.
          put(0, 4 * x, y, 0); put(0, 4 * x + 1, y, qRed(c)); put(0, 4 * x + 2, y, qGreen(c)); put(0, 4 * x + 3, y, qBlue(c));
          break;
        default: break;
      }
    }
  frame.unmap();
  return frame;
}

}  // namespace

// RGB layouts must match exactly; YUV layouts may differ by 3 for rounding through Y'CbCr.
TEST(VideoConvert, EveryLayoutGivesTheColoursOpaque) {
  const PF formats[] = {PF::Format_YUV420P, PF::Format_YV12, PF::Format_YUV422P, PF::Format_NV12, PF::Format_NV21,
                        PF::Format_YUYV,    PF::Format_UYVY, PF::Format_BGRX8888, PF::Format_RGBA8888,
                        PF::Format_XRGB8888};
  for (PF format : formats) {
    SCOPED_TRACE(QVideoFrameFormat::pixelFormatToString(format).toStdString());
    const QVideoFrame frame = MakeFrame(format);
    ASSERT_TRUE(frame.isValid());
    ASSERT_TRUE(CanConvertDirectly(format));
    QImage out(4, 4, QImage::Format_ARGB32_Premultiplied);
    // Cleared to transparent black, so any pixel the converter leaves unwritten cannot pass as a
    // block colour.
    out.fill(0);
    ASSERT_TRUE(ConvertVideoFrame(frame, PixelRowsOf(out)));
    const bool rgb = format == PF::Format_BGRX8888 || format == PF::Format_RGBA8888 || format == PF::Format_XRGB8888;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_TRUE(Near(out.pixel(x, y), BlockAt(x, y), rgb ? 0 : 3))
            << x << "," << y << ": " << std::hex << out.pixel(x, y) << " want " << BlockAt(x, y);
  }
}

// A 6 x 2 target over a 4 x 4 frame shares a 4 x 2 area; only that area is written.
TEST(VideoConvert, CopiesOnlyWhatBothSizesHold) {
  const QVideoFrame frame = MakeFrame(PF::Format_YUV420P);
  // A target wider and shorter than the frame: two rows, four columns written,
  // the rest left as it was.
  QImage out(6, 2, QImage::Format_ARGB32_Premultiplied);
  out.fill(qRgba(1, 2, 3, 4));
  ASSERT_TRUE(ConvertVideoFrame(frame, PixelRowsOf(out)));
  EXPECT_TRUE(Near(out.pixel(0, 0), qRgb(255, 0, 0), 3));
  EXPECT_TRUE(Near(out.pixel(3, 1), qRgb(0, 255, 0), 3));
  // Columns 4 and 5 keep the fill, so nothing past the frame's width is written.
  EXPECT_EQ(out.pixel(4, 0), qRgba(1, 2, 3, 4));
  EXPECT_EQ(out.pixel(5, 1), qRgba(1, 2, 3, 4));

  // A sample copied into a picture takes the frame's size.
  class TFrameSample : public TvxVideoSample::TImpl {
   public:
    // A sample backed by a QVideoFrame; CopyTo passes the target rows straight to
    // ConvertVideoFrame.
    explicit TFrameSample(QVideoFrame f) : F(std::move(f)) {}
    int Width() const override { return F.width(); }
    int Height() const override { return F.height(); }
    bool CopyTo(const TvxPixelRows& t) const override { return ConvertVideoFrame(F, t); }
    QVideoFrame F;
  };
  TvxVideoSample sample(std::make_shared<TFrameSample>(frame), 0);
  QImage taken(1, 1, QImage::Format_RGB32);
  // The 1 x 1 RGB32 target is replaced by a 4 x 4 premultiplied image, so copying into a QImage
  // resizes and reformats it.
  ASSERT_TRUE(sample.CopyTo(taken));
  EXPECT_EQ(taken.size(), QSize(4, 4));
  EXPECT_EQ(taken.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_TRUE(Near(taken.pixel(3, 3), qRgb(200, 150, 60), 3));
  // A default-constructed sample has nothing to copy and reports failure.
  EXPECT_FALSE(TvxVideoSample().CopyTo(taken));
}

TEST(VideoConvert, FullRangeAndHdMatrices) {
  // Mid grey is grey under every matrix; pure red differs between BT.601 and
  // BT.709, so decoding a BT.709 red with the right matrix gives red back.
  QVideoFrameFormat fmt(QSize(2, 2), PF::Format_YUV420P);
  fmt.setColorSpace(QVideoFrameFormat::ColorSpace_BT709);
  fmt.setColorRange(QVideoFrameFormat::ColorRange_Video);
  QVideoFrame frame(fmt);
  ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
  // BT.709 limited range red: Y 63, Cb 102, Cr 240.
  std::memset(frame.bits(0), 63, size_t(frame.bytesPerLine(0)) * 2);
  frame.bits(1)[0] = 102;
  frame.bits(2)[0] = 240;
  frame.unmap();
  QImage out(2, 2, QImage::Format_ARGB32_Premultiplied);
  ASSERT_TRUE(ConvertVideoFrame(frame, PixelRowsOf(out)));
  EXPECT_TRUE(Near(out.pixel(1, 1), qRgb(255, 0, 0), 3)) << std::hex << out.pixel(1, 1);

  // No colour space is set here, only full range. The one U,V pair at bytes 0 and 1 covers the
  // whole 2 x 2 frame, and neutral chroma with Y 255 must give exact white.
  QVideoFrameFormat full(QSize(2, 2), PF::Format_NV12);
  full.setColorRange(QVideoFrameFormat::ColorRange_Full);
  QVideoFrame white(full);
  ASSERT_TRUE(white.map(QVideoFrame::WriteOnly));
  std::memset(white.bits(0), 255, size_t(white.bytesPerLine(0)) * 2);
  white.bits(1)[0] = 128;
  white.bits(1)[1] = 128;
  white.unmap();
  // out is reused from the BT.709 check; the sizes match, so every pixel is overwritten.
  ASSERT_TRUE(ConvertVideoFrame(white, PixelRowsOf(out)));
  EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));
}
