#include "platform/media/vx_media_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QBuffer>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // byte b (>= 0x80) travels as U+DC00 + b

// Length of the valid UTF-8 sequence starting at p, or 0 when it is not one.
int Utf8SequenceLength(const unsigned char* p, qsizetype left) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  int len;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (left < len) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

// True when Data holds a complete JPEG: the marker segments are
// walked and the entropy-coded data skipped until the end-of-image marker.
// libjpeg only warns about a cut-off file and fills the rest with grey, which
// must not pass for a picture.
bool JpegComplete(const QByteArray& Data) {
  const auto* p = reinterpret_cast<const unsigned char*>(Data.constData());
  const qsizetype n = Data.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
  qsizetype i = 2;
  while (i + 1 < n) {
    if (p[i] != 0xFF) return false;
    unsigned char m = p[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (m == 0xD9) return true;                            // end of image
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
    if (i + 1 >= n) return false;
    const qsizetype len = (qsizetype(p[i]) << 8) | p[i + 1];
    if (len < 2) return false;
    i += len;
    if (m != 0xDA) continue;
    // Entropy-coded data: runs to the next marker that is neither a stuffed
    // zero nor a restart marker.
    for (;;) {
      const void* ff = i < n ? std::memchr(p + i, 0xFF, size_t(n - i)) : nullptr;
      if (!ff) return false;
      i = static_cast<const unsigned char*>(ff) - p;
      if (i + 1 >= n) return false;
      const unsigned char next = p[i + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
        i += (next == 0xFF) ? 1 : 2;
        continue;
      }
      break;
    }
  }
  return false;
}

// An uncompressed BMP holds all the rows its header promises. Qt reads a short
// file without complaint and leaves the missing rows black.
bool BmpComplete(const QByteArray& Data) {
  const auto* p = reinterpret_cast<const unsigned char*>(Data.constData());
  if (Data.size() < 54) return false;
  auto u32 = [p](int o) { return quint32(p[o]) | quint32(p[o + 1]) << 8 | quint32(p[o + 2]) << 16 | quint32(p[o + 3]) << 24; };
  auto u16 = [p](int o) { return quint16(p[o] | p[o + 1] << 8); };
  const quint32 offset = u32(10);
  const quint32 header = u32(14);
  if (header < 40) return true;  // old OS/2 headers: leave the check to the decoder
  const qint64 width = qint32(u32(18));
  const qint64 height = std::llabs(qint32(u32(22)));
  const int bpp = u16(28);
  const quint32 compression = u32(30);
  if (compression != 0 && compression != 3 && compression != 6) return true;  // RLE and others
  const qint64 stride = ((width * bpp + 31) / 32) * 4;
  return qint64(offset) + stride * height <= Data.size();
}

// A GIF whose first image is cut off: Qt shows what arrived and fills the rest.
bool GifComplete(const QByteArray& Data) {
  const auto* p = reinterpret_cast<const unsigned char*>(Data.constData());
  const qsizetype n = Data.size();
  if (n < 13) return false;
  qsizetype i = 13;
  if (p[10] & 0x80) i += 3 * (qsizetype(1) << ((p[10] & 0x07) + 1));
  auto skipSubBlocks = [&]() {
    while (i < n) {
      const int len = p[i++];
      if (len == 0) return true;
      i += len;
    }
    return false;
  };
  while (i < n) {
    const unsigned char b = p[i++];
    if (b == 0x3B) return true;
    if (b == 0x21) {
      if (++i > n || !skipSubBlocks()) return false;
    } else if (b == 0x2C) {
      if (i + 9 > n) return false;
      const unsigned char flags = p[i + 8];
      i += 9;
      if (flags & 0x80) i += 3 * (qsizetype(1) << ((flags & 0x07) + 1));
      ++i;  // LZW minimum code size
      // One complete image is all the viewer shows; a missing trailer after it
      // is common and harmless.
      return skipSubBlocks();
    } else {
      return false;
    }
  }
  return false;
}

bool CompleteFor(const QByteArray& Format, const QByteArray& Data) {
  if (Format == "jpeg" || Format == "jpg") return JpegComplete(Data);
  if (Format == "bmp") return BmpComplete(Data);
  if (Format == "gif") return GifComplete(Data);
  return true;  // the other decoders fail on a cut-off file themselves
}


QSize FitWithin(QSize size, QSize box) {
  if (!box.isValid() || box.isEmpty()) return size;
  if (size.width() <= box.width() && size.height() <= box.height()) return size;
  return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QSize FitMemory(QSize size, qint64 limit) {
  const qint64 bytes = qint64(size.width()) * size.height() * 4;
  if (limit <= 0 || bytes <= limit) return size;
  const double f = std::sqrt(double(limit) / double(bytes));
  QSize s(std::max(1, int(std::floor(size.width() * f))), std::max(1, int(std::floor(size.height() * f))));
  while (qint64(s.width()) * s.height() * 4 > limit) {
    s.rwidth() = std::max(1, s.width() - 1);
    s.rheight() = std::max(1, int(qint64(size.height()) * s.width() / size.width()));
  }
  return s;
}

bool IsOneBit(QImage::Format Format) {
  return Format == QImage::Format_Mono || Format == QImage::Format_MonoLSB;
}

// Qt scales a one-bit picture into black and white, whatever its two colours
// are: it is scaled from eight bits a pixel instead.
QImage ScaleOneBit(const QImage& Image, QSize Target) {
  if (Image.size() == Target) return Image;
  return Image.convertToFormat(QImage::Format_Indexed8)
      .scaled(Target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QString DecodeFileName(QByteArrayView Native) {
  QString out;
  out.reserve(Native.size());
  const auto* p = reinterpret_cast<const unsigned char*>(Native.data());
  const qsizetype n = Native.size();
  qsizetype i = 0;
  while (i < n) {
    // Copy the longest valid run at once.
    qsizetype j = i;
    int len;
    while (j < n && (len = Utf8SequenceLength(p + j, n - j)) > 0) j += len;
    if (j > i) out += QString::fromUtf8(reinterpret_cast<const char*>(p + i), j - i);
    if (j < n) {
      out += QChar(char16_t(kEscapeBase + p[j]));
      ++j;
    }
    i = j;
  }
  return out;
}

QByteArray EncodeFileName(const QString& FileName) {
  QByteArray out;
  out.reserve(FileName.size());
  const qsizetype n = FileName.size();
  qsizetype i = 0;
  while (i < n) {
    qsizetype j = i;
    while (j < n && !(FileName[j].unicode() >= kEscapeBase + 0x80 && FileName[j].unicode() <= kEscapeBase + 0xFF)) ++j;
    if (j > i) out += QStringView(FileName).mid(i, j - i).toUtf8();
    if (j < n) {
      out += char(FileName[j].unicode() - kEscapeBase);
      ++j;
    }
    i = j;
  }
  return out;
}

QString FileNameFromUrl(const QUrl& Url) {
  if (!Url.isLocalFile()) return {};
  // The fully encoded path keeps bytes that are not UTF-8 as %XX escapes.
  return DecodeFileName(QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()));
}

QString FileExtension(const QString& FileName) {
  const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot < slash) return {};
  return FileName.mid(dot);
}

bool ExtensionOccursIn(const QString& FileName, const QString& List) {
  QString ext = FileExtension(FileName);
  if (ext.isEmpty()) return false;
  // ASCII letters only: the lists are ASCII and other letters must not fold into them.
  for (QChar& c : ext)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
  return List.contains(ext, Qt::CaseSensitive);
}

QStringList ListFolderFiles(const QString& Folder) {
  QStringList files;
  QString prefix = Folder;
  if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
  const QByteArray native = EncodeFileName(prefix);
  DIR* dir = ::opendir(native.constData());
  if (!dir) return files;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArrayView name(e->d_name);
    if (name == "." || name == "..") continue;
    const QByteArray full = native + name.toByteArray();
    struct stat st;
    if (::stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files << DecodeFileName(full);
  }
  ::closedir(dir);
  SortNaturally(files);
  return files;
}

void SortNaturally(QStringList& Names) {
  // Numeric mode needs a real locale; the C locale compares bytes.
  QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // One sort key per name: comparing keys is much cheaper than comparing names.
  std::vector<QCollatorSortKey> keys;
  keys.reserve(size_t(Names.size()));
  for (const QString& name : Names) keys.push_back(collator.sortKey(name));
  std::vector<qsizetype> order(size_t(Names.size()));
  std::iota(order.begin(), order.end(), 0);
  // Equal under the collator (case only): byte order keeps the result stable.
  std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    const int c = keys[size_t(a)].compare(keys[size_t(b)]);
    return c != 0 ? c < 0 : Names[a] < Names[b];
  });
  QStringList sorted;
  sorted.reserve(Names.size());
  for (qsizetype i : order) sorted << Names[i];
  Names = std::move(sorted);
}

std::unique_ptr<QFile> OpenFileForReading(const QString& FileName, QString* Error) {
  auto fail = [Error](const char* reason) {
    if (Error) *Error = QString::fromUtf8(reason);
    return nullptr;
  };
  // Non-blocking, so opening a named pipe returns at once instead of waiting
  // for a writer; it is refused below with every other kind of non-file.
  const int fd = ::open(EncodeFileName(FileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail("cannot open the file");
  }
  return file;
}

QByteArray ReadFileHead(QFile& File, qint64 MaxBytes) {
  return File.read(std::clamp<qint64>(File.size(), 0, MaxBytes));
}

void LowerThreadPriority() {
  // Linux keeps a nice value per thread; 10 leaves the UI most of a shared core.
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
}

namespace {

TvxMediaKind KindOfMime(const QMimeType& Mime) {
  static const QList<QByteArray> pictures = QImageReader::supportedMimeTypes();
  auto is = [&Mime](auto&& test) {
    if (test(Mime.name())) return true;
    for (const QString& name : Mime.allAncestors() + Mime.aliases())
      if (test(name)) return true;
    return false;
  };
  if (is([](const QString& n) { return pictures.contains(n.toLatin1()); })) return TvxMediaKind::Picture;
  // Containers that hold video under other names.
  static const QStringList videoContainers{"application/ogg", "application/vnd.rn-realmedia",
                                           "application/vnd.ms-asf", "application/x-matroska",
                                           "application/mxf"};
  if (is([](const QString& n) { return n.startsWith(QLatin1String("video/")) || videoContainers.contains(n); }))
    return TvxMediaKind::Video;
  return TvxMediaKind::None;
}

}  // namespace

TvxMediaKind MediaKindOf(const QString& FileName) {
  std::unique_ptr<QFile> file = OpenFileForReading(FileName);
  if (!file) return TvxMediaKind::None;
  const QByteArray head = ReadFileHead(*file, 4096);
  const QMimeDatabase db;
  const TvxMediaKind byContent = KindOfMime(db.mimeTypeForData(head));
  if (byContent != TvxMediaKind::None) return byContent;
  return KindOfMime(db.mimeTypeForFile(FileName, QMimeDatabase::MatchExtension));
}

QString AbsoluteFileName(const QString& FileName) {
  if (FileName.isEmpty()) return FileName;
  QString name = FileName;
  if (!name.startsWith(QLatin1Char('/'))) {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd) {
      name = DecodeFileName(cwd) + QLatin1Char('/') + name;
      ::free(cwd);
    }
  }
  return QDir::cleanPath(name);
}

QByteArray FileUri(const QString& FileName) {
  QByteArray path = EncodeFileName(FileName);
  if (!path.startsWith('/')) {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd) {
      path = QByteArray(cwd) + '/' + path;
      ::free(cwd);
    }
  }
  // Unreserved characters and '/' stay; every other byte becomes %XX.
  return "file://" + path.toPercentEncoding("/");
}

TvxPictureResult LoadPicture(const QString& FileName, QSize MaxSize, qint64 MemoryLimit) {
  TvxPictureResult result;
  std::unique_ptr<QFile> file = OpenFileForReading(FileName, &result.Error);
  if (!file) return result;
  if (file->size() > PictureFileLimit) {
    result.Error = QStringLiteral("the file is too large");
    return result;
  }
  const QByteArray data = ReadFileHead(*file, PictureFileLimit);
  file.reset();
  return DecodePicture(data, MaxSize, MemoryLimit);
}

TvxPictureResult DecodePicture(const QByteArray& Data, QSize MaxSize, qint64 MemoryLimit,
                               bool AcceptTruncated) {
  // Transient full-size decodes of formats that cannot decode scaled are
  // bounded by Qt's allocation limit; the result by the caller's limit.
  static std::once_flag limitOnce;
  std::call_once(limitOnce, [] {
    QImageReader::setAllocationLimit(std::max(QImageReader::allocationLimit(), int(PictureDecodeLimit >> 20)));
  });
  TvxPictureResult result;
  if (Data.isEmpty()) {
    result.Error = QStringLiteral("the file is empty");
    return result;
  }
  QBuffer buffer;
  buffer.setData(Data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize raw = reader.size();
  if (!reader.canRead() || !raw.isValid()) {
    result.Error = QStringLiteral("not a picture this program can read");
    return result;
  }
  result.Truncated = !CompleteFor(reader.format(), Data);
  if (result.Truncated && !AcceptTruncated) {
    result.Error = QStringLiteral("the picture file is truncated");
    return result;
  }
  // The box is given the right way up; the decoder scales before it turns.
  const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
  const QSize box = turned ? MaxSize.transposed() : MaxSize;
  const QSize target = FitMemory(FitWithin(raw, box), MemoryLimit);
  const bool oneBit = IsOneBit(reader.imageFormat());
  if (target != raw && !oneBit) reader.setScaledSize(target);
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    result.Error = reader.errorString();
    return result;
  }
  if (oneBit) image = ScaleOneBit(image, turned ? target.transposed() : target);
  result.FullSize = turned ? raw.transposed() : raw;
  // A GIF's logical screen can be larger than the size its decoder announced;
  // the bounds hold all the same.
  if (target == raw) result.FullSize = image.size();
  const QSize bounded = FitMemory(FitWithin(image.size(), MaxSize), MemoryLimit);
  if (bounded != image.size()) image = image.scaled(bounded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  result.Picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return result;
}
