// The scene bitmap: a 32-bit premultiplied picture whose pixels form one
// contiguous block of Width x Height words $AARRGGBB (bytes B,G,R,A), top row
// first -- the layout of QImage::Format_ARGB32_Premultiplied and of the effect
// engine's adapters.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class TvxBitmap {
 public:
  TvxBitmap() = default;
  TvxBitmap(int width, int height);
  ~TvxBitmap();
  TvxBitmap(const TvxBitmap&) = delete;
  TvxBitmap& operator=(const TvxBitmap&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool IsEmpty() const { return FWidth <= 0 || FHeight <= 0; }

  // Nothing when the size is unchanged; otherwise new pixels, all 0.
  // Negative sizes count as 0.
  void SetSize(int width, int height);
  // Takes the other bitmap's size and pixels.
  void Assign(const TvxBitmap& source);
  // Takes a picture's size and pixels (converted to 32-bit premultiplied).
  void Assign(const QImage& source);
  void Clear(uint32_t color = 0);

  // The pixels' version: renewed (unique across bitmaps) by every call that
  // may change them -- the writable accessors included -- so a copy kept
  // elsewhere is current while it is unchanged.
  uint64_t Version() const { return FVersion; }

  // The pixel block, nullptr when empty.
  uint32_t* Bits() {
    Touch();
    return FPixels.empty() ? nullptr : FPixels.data();
  }
  const uint32_t* Bits() const { return FPixels.empty() ? nullptr : FPixels.data(); }
  // Row y, nullptr outside 0..Height-1 or when empty.
  uint32_t* Scanline(int y);
  const uint32_t* Scanline(int y) const;

  // A QImage over the pixels (no copy), valid until the size changes; a null
  // image when empty. Painting into it paints into the bitmap.
  QImage Image();
  const QImage ConstImage() const;
  // A copy of the pixels as a QImage.
  QImage ToImage() const;

  // Loads a picture file (EXIF orientation applied). Pictures beyond the
  // memory limit are scaled down to fit it. On failure the bitmap is left as
  // it was and `error` (when given) says why.
  bool LoadFromFile(const QString& fileName, QString* error = nullptr);

  // Loaded pictures are kept within this many pixels; a picture whose format
  // must be decoded whole may take up to kMaxDecodeMiB while it is read.
  static constexpr int64_t kMaxLoadPixels = 48ll * 1024 * 1024;
  static constexpr int kMaxDecodeMiB = 1024;

 private:
  void Touch();

  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint32_t> FPixels;
  uint64_t FVersion = 0;
};
