// EXIF through libexiv2, apart because its 0.27 headers still use
// std::auto_ptr, which the rest of the build would warn about.
#include <QByteArray>
#include <QSize>
#include <mutex>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "tools/fx_cli_pictures.h"

namespace {

// libexiv2 keeps shared state in places (its XMP toolkit, the log level).
std::mutex& ExivLock() {
  static std::mutex lock;
  return lock;
}

Exiv2::Image::AutoPtr OpenInMemory(const QByteArray& bytes) {
  return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                   long(bytes.size()));
}

}  // namespace

QByteArray CopyExif(const QByteArray& Source, const QByteArray& Encoded, QSize Size) {
  std::lock_guard<std::mutex> guard(ExivLock());
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  try {
    Exiv2::Image::AutoPtr from = OpenInMemory(Source);
    from->readMetadata();
    Exiv2::ExifData exif = from->exifData();
    if (exif.empty()) return Encoded;
    Exiv2::Image::AutoPtr to = OpenInMemory(Encoded);
    if (to->checkMode(Exiv2::mdExif) != Exiv2::amReadWrite) return Encoded;
    to->readMetadata();
    // The pixels are written upright and at their new size; the old preview
    // would show the picture before the effect.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(Size.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(Size.height());
    Exiv2::ExifThumb(exif).erase();
    to->setExifData(exif);
    to->writeMetadata();
    Exiv2::BasicIo& io = to->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buf = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
  } catch (const std::exception&) {
    return Encoded;  // a damaged EXIF block is dropped rather than failing the picture
  }
}

QByteArray ReadIccProfile(const QByteArray& File) {
  std::lock_guard<std::mutex> guard(ExivLock());
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  try {
    Exiv2::Image::AutoPtr image = OpenInMemory(File);
    image->readMetadata();
    if (!image->iccProfileDefined()) return {};
    const Exiv2::DataBuf* icc = image->iccProfile();
    return QByteArray(reinterpret_cast<const char*>(icc->pData_), icc->size_);
  } catch (const std::exception&) {
    return {};
  }
}

#pragma GCC diagnostic pop
