/*
 * Holds a premultiplied 32-bit picture in a vector of words, one row after another, and stamps
 * each possible change with a version taken from a process-wide atomic counter. The writable
 * accessors (Bits, Scanline, Image) stamp too, since callers may write through them. Images wrap
 * the vector without copying. LoadFromFile decodes through QImageReader, bounding both the pixel
 * count and the decoder's memory, then copies the picture in with Assign.
 */
#include "platform/scene/vx_bitmap.h"

#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/fx_core.h"

namespace {
// Shared by all bitmaps and atomic, so no two stamps are equal, even across threads.
std::atomic<uint64_t> GVersion{0};
}

TvxBitmap::TvxBitmap(int width, int height) { SetSize(width, height); }

void TvxBitmap::Touch() { FVersion = ++GVersion; }

// The bitmap may have travelled through the engine as an encoded object.
TvxBitmap::~TvxBitmap() { ForgetObject(this); }

void TvxBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // A zero side empties the bitmap: 5 x 0 becomes 0 x 0.
  if (width == 0 || height == 0) width = height = 0;
  if (width == FWidth && height == FHeight) return;
  Touch();
  std::vector<uint32_t> fresh(size_t(width) * size_t(height), 0u);
  FPixels.swap(fresh);
  FWidth = width;
  FHeight = height;
}

void TvxBitmap::Assign(const TvxBitmap& source) {
  if (&source == this) return;
  SetSize(source.FWidth, source.FHeight);
  FPixels = source.FPixels;
  // SetSize does nothing for an equal size, so the version is renewed here as well.
  Touch();
}

void TvxBitmap::Assign(const QImage& source) {
  const QImage img = source.format() == QImage::Format_ARGB32_Premultiplied
                         ? source
                         : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  SetSize(img.width(), img.height());
  Touch();
  // Copied row by row, because the picture's rows may lie further apart than Width words.
  for (int y = 0; y < FHeight; ++y)
    std::memcpy(Scanline(y), img.constScanLine(y), size_t(FWidth) * 4);
}

void TvxBitmap::Clear(uint32_t color) {
  Touch();
  std::fill(FPixels.begin(), FPixels.end(), color);
}

uint32_t* TvxBitmap::Scanline(int y) {
  Touch();
  return (y < 0 || y >= FHeight || FPixels.empty()) ? nullptr : &FPixels[size_t(y) * size_t(FWidth)];
}

const uint32_t* TvxBitmap::Scanline(int y) const {
  return (y < 0 || y >= FHeight || FPixels.empty()) ? nullptr : &FPixels[size_t(y) * size_t(FWidth)];
}

QImage TvxBitmap::Image() {
  if (IsEmpty()) return QImage();
  // Touched because painting into the returned image changes the pixels.
  Touch();
  return QImage(reinterpret_cast<uchar*>(FPixels.data()), FWidth, FHeight, FWidth * 4,
                QImage::Format_ARGB32_Premultiplied);
}

const QImage TvxBitmap::ConstImage() const {
  if (IsEmpty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(FPixels.data()), FWidth, FHeight, FWidth * 4,
                QImage::Format_ARGB32_Premultiplied);
}

QImage TvxBitmap::ToImage() const { return ConstImage().copy(); }

bool TvxBitmap::LoadFromFile(const QString& fileName, QString* error) {
  QImageReader reader(fileName);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid()) {
    const double pixels = double(size.width()) * double(size.height());
    if (pixels > double(kMaxLoadPixels)) {
      // Too large to hold whole: decode straight to a smaller size.
      const double k = std::sqrt(double(kMaxLoadPixels) / pixels);
      reader.setScaledSize(QSize(std::max(1, int(size.width() * k)),
                                 std::max(1, int(size.height() * k))));
    }
  }
  // Formats without a scaled decode are read whole first: allow that up to
  // the decode limit (the reader's own default refuses far smaller pictures).
  const int oldLimit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(kMaxDecodeMiB);
  QImage img = reader.read();
  // The limit is process-wide, so the previous one is put back right after the read.
  QImageReader::setAllocationLimit(oldLimit);
  // Checked again after reading: the size may not have been known beforehand, or the format may
  // ignore the scaled size.
  if (!img.isNull() && double(img.width()) * img.height() > double(kMaxLoadPixels)) {
    const double k = std::sqrt(double(kMaxLoadPixels) / (double(img.width()) * img.height()));
    img = img.scaled(std::max(1, int(img.width() * k)), std::max(1, int(img.height() * k)),
                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  if (img.isNull() || img.width() <= 0 || img.height() <= 0) {
    if (error) *error = reader.errorString();
    return false;
  }
  Assign(img);
  return true;
}
