/*
 * Reads input pictures into memory, decodes them and converts them to sRGB, then encodes the
 * results and writes them out. Input goes from ReadInputPicture to ReadInputBytes, which caps the
 * size and refuses non-regular files, then to DecodePicture and the colour-space steps. The
 * original file bytes are kept so that EncodeOutputPicture can copy their EXIF and ToProfile can
 * return to the source profile. Output goes from EncodeOutputPicture to WriteOutputFile. There, a
 * regular file is replaced through a temporary file and rename, a stream, pipe or device is
 * written into directly, and anything else is refused. Every failure is an ECliError whose message
 * begins with what was being attempted.
 */
#include "tools/fx_cli_pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTextStream>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/media/vx_media_files.h"
#include "tools/fx_cli.h"
#include "tools/fx_cli_values.h"

namespace {

// Turns an errno value into words. Callers save errno before any later call, such as close, can
// change it.
QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What a file that is not a regular one is, in words.
QString KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Reads from Fd until the end, at most Limit bytes; false with errno set on failure.
bool ReadAll(int fd, qint64 limit, QByteArray& out) {
  // The 64 KiB chunk sets only the read size; the total is bounded by limit.
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Checked before appending, so out never grows past limit. EFBIG lets the caller report this
    // through the same errno path as a read failure.
    if (out.size() + n > limit) {
      errno = EFBIG;
      return false;
    }
    out.append(chunk, n);
  }
}

// Loops over partial writes, which a pipe or terminal may return, and retries a write that a
// signal interrupted.
bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

QByteArray ReadInputBytes(const QString& path, const QString& what) {
  QByteArray bytes;
  // Standard input gets the same size cap but no file-type check.
  if (path == "-") {
    if (!ReadAll(STDIN_FILENO, PictureFileLimit, bytes)) throw ECliError(what + ": " + Reason(errno));
    return bytes;
  }
  // Non-blocking, so a pipe swapped in after the check cannot hang the open.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ECliError(what + ": " + Reason(errno));
  struct stat st;
  // Only regular files are read. A folder, pipe or device gets a message that names its kind, and
  // a named pipe also gets the hint to use "-".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    QString hint = S_ISFIFO(st.st_mode) ? " (give - to read standard input)" : "";
    throw ECliError(what + ": it is " + KindOf(st.st_mode) + ", not a picture file" + hint);
  }
  // The size from fstat is checked first, so an oversized file is refused without being read.
  // ReadAll keeps the cap in case the file grows while it is read.
  const bool ok = st.st_size <= PictureFileLimit && ReadAll(fd, PictureFileLimit, bytes);
  // Picked before close, which may change errno: EFBIG for a file that is too large, otherwise
  // ReadAll's own errno.
  const int error = st.st_size > PictureFileLimit ? EFBIG : errno;
  ::close(fd);
  if (!ok) throw ECliError(what + ": " + Reason(error));
  return bytes;
}

// A name in the same folder for the replacement, made before the old file goes.
void ReplaceAtomically(const QByteArray& target, const QByteArray& bytes, const QString& what) {
  const QFileInfo info(QFile::decodeName(target));
  // The temporary file goes in the target's own folder, so rename stays within one filesystem. For
  // example, /a/out.png becomes /a/.out.png.XXXXXX. Cutting the file name to 200 bytes keeps the
  // temporary name at no more than 208 bytes.
  QByteArray temp = QFile::encodeName(info.absolutePath()) + "/." +
                    QFile::encodeName(info.fileName()).left(200) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw ECliError(what + ": " + Reason(errno));
  struct stat old;
  // mkstemp creates the file with mode 0600. An existing file's permission bits are carried over.
  // A new file gets 0666 less the umask, for example 0644 under umask 022. The umask can only be
  // read by setting it, so it is set to 0 and then put back.
  mode_t mode = 0666;
  if (::stat(target.constData(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  // fsync runs before rename, so the name never points at a file whose bytes have not reached the
  // disk.
  const bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int error = errno;
  if (::close(fd) != 0 || !ok || ::rename(temp.constData(), target.constData()) != 0) {
    // The errno saved from a failed chmod, write or sync is reported. Otherwise the errno left by
    // close or rename is used. In every failure case the temporary file is removed.
    const int reason = ok ? errno : error;
    ::unlink(temp.constData());
    throw ECliError(what + ": " + Reason(reason));
  }
}

// Opening non-blocking makes a FIFO with no reader fail with ENXIO at once. The flag is then
// cleared so that WriteAll waits on a full pipe instead of failing with EAGAIN.
void WriteThrough(const QByteArray& path, const QByteArray& bytes, const QString& what) {
  // Non-blocking open: a pipe nobody reads is an error, not a hang.
  const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    throw ECliError(what + ": " + (errno == ENXIO ? QString("nothing reads from the pipe") : Reason(errno)));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const bool ok = WriteAll(fd, bytes);
  const int error = errno;
  if (::close(fd) != 0 || !ok) throw ECliError(what + ": " + Reason(ok ? errno : error));
}

// The pixels are tagged as sRGB. They are converted back only with pmKeep and a valid source
// profile that differs from sRGB; in every other case the output stays sRGB.
QImage ToProfile(const QImage& pixels, const TInputPicture& source, TProfileMode mode) {
  const bool keep = mode == pmKeep && source.SourceSpace.isValid() &&
                    source.SourceSpace != QColorSpace(QColorSpace::SRgb);
  QImage out = pixels;
  out.setColorSpace(QColorSpace::SRgb);
  if (keep) out.convertToColorSpace(source.SourceSpace);
  return out;
}

}  // namespace

TInputPicture ReadInputPicture(const QString& Path, const char* Role, bool AcceptTruncated) {
  const QString what = QString("cannot read %1 %2").arg(Role, Path == "-" ? "from standard input" : Shorten(Path));
  TInputPicture in;
  in.FileBytes = ReadInputBytes(Path, what);
  // When AcceptTruncated is false, DecodePicture decides on its own whether a cut-off file fails.
  TvxPictureResult r = DecodePicture(in.FileBytes, QSize(), PictureDecodeLimit, AcceptTruncated);
  if (r.Picture.isNull()) throw ECliError(what + ": " + r.Error);
  // A decoded size smaller than the full size is refused, so the program never works on a reduced
  // copy. The limit shifted right by 20 gives the MB figure in the message.
  if (r.Picture.size() != r.FullSize)
    throw ECliError(QString("%1: the picture is %2x%3, more than the %4 MB this program decodes")
                        .arg(what).arg(r.FullSize.width()).arg(r.FullSize.height())
                        .arg(PictureDecodeLimit >> 20));
  if (r.Truncated)
    QTextStream(stderr) << "pixomir-fx: warning: " << (Path == "-" ? "standard input" : Shorten(Path))
                        << " is truncated; the missing part is filled in\n";
  // The decoder's profile is used first, then one read through libexiv2. The result is set on the
  // picture so the conversion knows its starting space. A picture with no profile at all is left
  // untagged and unconverted.
  in.SourceSpace = r.Picture.colorSpace();
  // Qt's JPEG reader misses a profile that follows other metadata blocks.
  if (!in.SourceSpace.isValid()) in.SourceSpace = QColorSpace::fromIccProfile(ReadIccProfile(in.FileBytes));
  if (in.SourceSpace.isValid()) r.Picture.setColorSpace(in.SourceSpace);
  in.Pixels = std::move(r.Picture);
  // Effects work in sRGB; a picture in another profile is converted first.
  if (in.SourceSpace.isValid() && in.SourceSpace != QColorSpace(QColorSpace::SRgb))
    in.Pixels.convertToColorSpace(QColorSpace::SRgb);
  return in;
}

QByteArray FormatForText(const QString& Text) {
  const QString t = Text.toLower();
  // Case-insensitive. It maps to Qt's writer names: "JPG" gives "jpeg" and "tif" gives "tiff".
  // Anything unknown gives an empty array, which the caller has to handle.
  if (t == "png" || t == "webp" || t == "bmp") return t.toLatin1();
  if (t == "jpg" || t == "jpeg") return "jpeg";
  if (t == "tif" || t == "tiff") return "tiff";
  return {};
}

// Uses the part after the last dot: "a.tar.png" gives "png".
QByteArray FormatForName(const QString& Path) { return FormatForText(QFileInfo(Path).suffix()); }

QByteArray EncodeOutputPicture(const QImage& Pixels, const TInputPicture& Source,
                               const TOutputOptions& Options) {
  QImage out = ToProfile(Pixels, Source, Options.Profile);
  // JPEG has no alpha channel, so the image is first converted to an opaque 32-bit format.
  if (Options.Format == "jpeg") out = out.convertToFormat(QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, Options.Format);
  // A quality of 0 or more is used as given. Otherwise JPEG gets 92 and other formats get -1,
  // which is the writer's default.
  writer.setQuality(Options.Quality >= 0 ? Options.Quality : Options.Format == "jpeg" ? 92 : -1);
  if (!writer.write(out)) throw ECliError("cannot encode the picture as " + Options.Format + ": " + writer.errorString());
  // CopyExif gives back the encoded bytes unchanged when the source has no EXIF or its EXIF cannot
  // be copied.
  return CopyExif(Source.FileBytes, bytes, out.size());
}

void WriteOutputFile(const QString& Path, const QByteArray& Bytes) {
  const QString what = "cannot write " + (Path == "-" ? QString("to standard output") : Shorten(Path));
  if (Path == "-") {
    if (!WriteAll(STDOUT_FILENO, Bytes)) throw ECliError(what + ": " + Reason(errno));
    return;
  }
  const QByteArray native = QFile::encodeName(Path);
  struct stat st;
  // ENOENT means either no file, which is created by the replace, or a link to a missing file.
  // Such a link is refused rather than having rename put a file in its place.
  if (::stat(native.constData(), &st) != 0) {
    if (errno != ENOENT) throw ECliError(what + ": " + Reason(errno));
    struct stat link;
    if (::lstat(native.constData(), &link) == 0)
      throw ECliError(what + ": it is a symbolic link to a missing file");
    ReplaceAtomically(native, Bytes, what);
    return;
  }
  // The process's own streams by name (/dev/stdout even when the shell sent it
  // to a file) are written, not replaced behind the shell's back.
  const bool ownStream = Path.startsWith("/dev/std") || Path.startsWith("/dev/fd/") ||
                         Path.startsWith("/proc/self/fd/");
  // Terminals, pipes, sockets and the process's own streams are written into in place. They are
  // never replaced.
  if (ownStream || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    WriteThrough(native, Bytes, what);
  } else if (S_ISREG(st.st_mode)) {
    // Through a link, the file it names is replaced and the link stays.
    char* real = ::realpath(native.constData(), nullptr);
    // realpath resolves every link, so the rename replaces the file that the link names and leaves
    // the link itself alone.
    if (!real) throw ECliError(what + ": " + Reason(errno));
    const QByteArray target(real);
    std::free(real);
    ReplaceAtomically(target, Bytes, what);
  } else {
    // Folders, block devices and other non-regular kinds are refused.
    throw ECliError(what + ": it is " + KindOf(st.st_mode) + "; refusing to write a picture onto it");
  }
}
