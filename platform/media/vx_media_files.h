// Media files as the library sees them: names, the picture-or-video test,
// folder listing and picture decoding.
//
// Linux file names are bytes, not text. A name that is not valid UTF-8 would be
// damaged by Qt's own conversion, so names travel as QString with each byte
// that is not part of a valid UTF-8 sequence kept as a lone surrogate
// U+DC80..U+DCFF; EncodeFileName gives the original bytes back. Every file the
// media layer opens goes through these, so such files still load.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Native name bytes <-> QString, lossless both ways.
QString DecodeFileName(QByteArrayView Native);
QByteArray EncodeFileName(const QString& FileName);

// A local file name from a file URL (a dropped file), its bytes kept; empty
// for anything that is not a local file.
QString FileNameFromUrl(const QUrl& Url);

// The file name's extension: from the last dot after the last path separator
// to the end, dot included; empty when there is none.
QString FileExtension(const QString& FileName);

// True when the lower-cased extension occurs anywhere in List (a plain
// substring search; an empty extension never occurs).
bool ExtensionOccursIn(const QString& FileName, const QString& List);

// The strip accepts these; the viewer tells pictures from videos with the other.
inline const QString StripPictureList = QStringLiteral("*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.ico;*.webp");
inline const QString PictureList = QStringLiteral("*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.webp");

// Full names of the regular files in Folder (symbolic links followed), in
// natural name order ("p2" before "p10"), without recursing. Empty when the
// folder cannot be read.
QStringList ListFolderFiles(const QString& Folder);

// Sorts names as people read them: digit runs by value, case ignored.
void SortNaturally(QStringList& Names);

// Opens a regular file for reading by its (possibly non-UTF-8) name; null on
// failure, with the reason in Error when given. Never waits: a named pipe,
// device or socket is refused, whatever its name. Read at most size() bytes:
// the size found on opening bounds every read.
std::unique_ptr<QFile> OpenFileForReading(const QString& FileName, QString* Error = nullptr);

// At most MaxBytes from the start of a file opened by OpenFileForReading.
QByteArray ReadFileHead(QFile& File, qint64 MaxBytes);

// Background work (scans, thumbnails) yields to the UI thread on a busy
// machine: the calling thread's nice value is raised once.
void LowerThreadPriority();

enum class TvxMediaKind { None, Picture, Video };

// Picture or video, told by the file's first bytes; the name decides only
// when the bytes say neither (an empty or damaged file). None for anything
// else, and for whatever is not a readable regular file.
TvxMediaKind MediaKindOf(const QString& FileName);

// The name made absolute and clean, its bytes kept: one file, one name.
QString AbsoluteFileName(const QString& FileName);

// A file URL for GStreamer and Qt Multimedia that keeps the name's bytes.
QByteArray FileUri(const QString& FileName);

// Decoded pictures never take more than this many bytes (32-bit pixels).
constexpr qint64 PictureMemoryLimit = qint64(256) << 20;
// The most a single full-size decode may allocate, for the viewer's transient
// decodes and the command line's pictures alike (Qt's own default is 128 MB).
constexpr qint64 PictureDecodeLimit = qint64(1) << 30;
// Picture files larger than this are not read at all.
constexpr qint64 PictureFileLimit = qint64(1) << 30;

struct TvxPictureResult {
  QImage Picture;   // Format_ARGB32_Premultiplied, the right way up; null on failure
  QSize FullSize;   // the picture's own size before any scaling, after orientation
  QString Error;    // plain English, empty on success
  bool Truncated = false;  // the file was cut off and the rest filled in (AcceptTruncated only)
};

// Decodes a picture file the right way up (EXIF orientation applied). MaxSize
// bounds the result (aspect kept, never enlarged); an empty MaxSize means the
// picture's own size. Either way a picture whose pixels would pass
// MemoryLimit is scaled down to fit instead of being refused. A truncated or
// unreadable file gives a null picture and an error, never a partial one.
TvxPictureResult LoadPicture(const QString& FileName, QSize MaxSize = QSize(),
                             qint64 MemoryLimit = PictureMemoryLimit);

// The same from the file's bytes. AcceptTruncated lets a cut-off JPEG, GIF or
// BMP through as far as it goes (Truncated says so) instead of refusing it.
TvxPictureResult DecodePicture(const QByteArray& Data, QSize MaxSize = QSize(),
                               qint64 MemoryLimit = PictureMemoryLimit, bool AcceptTruncated = false);
