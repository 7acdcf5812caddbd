// libFuzzer target for picture loading: the loader's own completeness checks
// (JPEG markers, GIF blocks, BMP rows), its size and memory limits, and every
// Qt decoder they hand the bytes to. A result is a picture or an error, never
// both, and a picture keeps within the box and the memory limit asked for.
// Build and run with scripts/fuzz.
#include <QCoreApplication>
#include <QImageReader>
#include <cstdlib>

#include "platform/media/vx_media_files.h"

namespace {
constexpr qint64 kMemoryLimit = qint64(16) << 20;
const QSize kBox(512, 512);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Decoders complain about every broken input; the run's own output is what matters.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static QCoreApplication app(*argc, *argv);  // Qt's image plugins are found through it
  DecodePicture(QByteArray("x"));  // sets the loader's allocation limit once...
  QImageReader::setAllocationLimit(256);  // ...lowered so one input cannot take the machine's memory
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the mode, so both ways through the checks are explored.
  const bool acceptTruncated = data[0] & 1;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const TvxPictureResult r = DecodePicture(bytes, kBox, kMemoryLimit, acceptTruncated);
  if (r.Picture.isNull() == r.Error.isEmpty()) std::abort();
  if (!r.Picture.isNull()) {
    const QSize s = r.Picture.size();
    if (s.width() > kBox.width() || s.height() > kBox.height()) std::abort();
    if (qint64(s.width()) * s.height() * 4 > kMemoryLimit) std::abort();
    if (r.Picture.format() != QImage::Format_ARGB32_Premultiplied) std::abort();
  }
  return 0;
}
