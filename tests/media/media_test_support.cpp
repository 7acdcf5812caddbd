/*
 * Makes the media fixtures once per process and reuses files already left by earlier runs, so only
 * the first test process pays for ffmpeg. Make chains one MakeOnce per file with &&, so the first
 * failure stops the chain and leaves Ok false with the reason in Error. Later fixtures can copy or
 * read earlier ones, so the order of the chain matters. RunFfmpeg starts the external tool,
 * WaitFor turns the Qt event loop, and Near and Opaque check pixels.
 */
#include "media_test_support.h"

#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include <filesystem>

#include "platform/media/vx_media_files.h"

namespace {

// Writes Path through a private temporary name, so parallel test processes
// never see half a file.
bool MakeOnce(const QString& Path, const std::function<bool(const QString&)>& Make, QString* Error) {
  const std::filesystem::path final(EncodeFileName(Path).toStdString());
  // A file already present is taken as finished, because the only way to make it under its final
  // name is the rename below.
  if (std::filesystem::exists(final)) return true;
  // Builds the temporary name as the path, ".part", the process id, then the original suffix, e.g.
  // "audio.m4a.part4321.m4a", so ffmpeg can still pick its output format from the extension.
  const QString part = QStringLiteral("%1.part%2%3").arg(Path).arg(::getpid()).arg(QFileInfo(Path).suffix().isEmpty() ? QString() : "." + QFileInfo(Path).suffix());
  if (!Make(part)) {
    // Keeps a more specific reason that the maker, such as RunFfmpeg, has already written.
    if (Error->isEmpty()) *Error = QStringLiteral("could not make ") + Path;
    std::error_code ignored;
    // Removes any partial output, so a half-made file cannot stay behind under the temporary name.
    std::filesystem::remove(std::filesystem::path(EncodeFileName(part).toStdString()), ignored);
    return false;
  }
  std::error_code ec;
  // Renaming publishes the finished file in one step; a failed rename makes the fixture count as
  // not made.
  std::filesystem::rename(std::filesystem::path(EncodeFileName(part).toStdString()), final, ec);
  return !ec;
}

bool WriteBytes(const QString& Path, const QByteArray& Bytes) {
  QFile f(Path);
  return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

QByteArray ReadBytes(const QString& Path) {
  QFile f(Path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool CopyBytes(const QString& From, const QString& To) {
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(EncodeFileName(From).toStdString()),
                             std::filesystem::path(EncodeFileName(To).toStdString()),
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

QImage TwoColourPicture() {
  QImage img(64, 48, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, 32, 48, QColor(255, 0, 0));
  p.fillRect(32, 0, 32, 48, QColor(0, 0, 255));
  return img;
}

TMediaFixtures Make() {
  TMediaFixtures f;
  f.Dir = QStringLiteral(PIXOMIR_MEDIA_FIXTURE_DIR);
  QDir().mkpath(f.Dir);
  auto at = [&](const char* name) { return f.Dir + '/' + QString::fromUtf8(name); };
  // The same suffix serves both odd names below, one for the clip and one for the picture.
  const QString odd = QString::fromUtf8("-caf") + QChar(char16_t(0xDCE9));  // byte 0xE9 alone: not UTF-8
  f.Clip = at("clip.mp4");
  f.ClipOddName = f.Dir + "/clip" + odd + ".mp4";
  f.AudioOnly = at("audio.m4a");
  f.CorruptMp4 = at("corrupt.mp4");
  f.MissingCodec = at("unknown-codec.avi");
  f.Picture = at("picture.png");
  f.PictureOddName = f.Dir + "/picture" + odd + ".png";
  f.TruncatedJpeg = at("truncated.jpg");
  f.TruncatedPng = at("truncated.png");
  f.EmptyFile = at("empty.jpg");
  f.TextAsJpeg = at("text.jpg");
  f.Missing = at("no-such-file.mp4");

  QString& err = f.Error;
  const QString clipFilter = QStringLiteral(
      "color=c=0xFF0000:s=160x120:r=25:d=2,"
      "drawbox=x=80:y=0:w=80:h=60:color=0x0000FF:t=fill,"
      "drawbox=x=0:y=60:w=160:h=60:color=0x00FF00:t=fill");
  // The copies depend on the order of this chain: ClipOddName needs Clip, and PictureOddName and
  // TruncatedPng need Picture.
  f.Ok =
      MakeOnce(f.Clip, [&](const QString& out) {
        // The lavfi inputs make a coloured test pattern and a sine tone; -shortest ends the file
        // with the shorter of the two streams.
        return RunFfmpeg({"-f", "lavfi", "-i", clipFilter, "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                          "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "10",
                          "-c:a", "aac", "-shortest", "-movflags", "+faststart", out},
                         &err);
      }, &err) &&
      MakeOnce(f.ClipOddName, [&](const QString& out) { return CopyBytes(f.Clip, out); }, &err) &&
      MakeOnce(f.AudioOnly, [&](const QString& out) {
        return RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", out}, &err);
      }, &err) &&
      MakeOnce(f.MissingCodec, [&](const QString& out) {
        // An MPEG-4 AVI whose codec tags are then renamed to one nobody decodes.
        if (!RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=1", "-c:v", "mpeg4", "-vtag", "FMP4",
                        "-f", "avi", out},
                       &err))
          return false;
        QByteArray avi = ReadBytes(out);
        // Only the first 4096 bytes, where the tags are expected, are searched and rewritten.
        const qsizetype header = std::min<qsizetype>(avi.size(), 4096);
        // Fewer than two tags found fails the maker, so a file that might still decode is never
        // used as this fixture.
        if (avi.left(header).count("FMP4") < 2) return false;
        // The replacement has the same length, so every offset in the file stays valid.
        avi.replace(0, header, avi.left(header).replace("FMP4", "ZZZZ"));
        return WriteBytes(out, avi);
      }, &err) &&
      MakeOnce(f.CorruptMp4, [&](const QString& out) {
        // The length is given explicitly because the literal holds zero bytes; this makes a
        // 24-byte ftyp box.
        QByteArray bytes("\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2", 24);
        // The fixed seed makes the garbage identical on every run.
        QRandomGenerator gen(7);
        for (int i = 0; i < 20000; ++i) bytes.append(char(gen.bounded(256)));
        return WriteBytes(out, bytes);
      }, &err) &&
      MakeOnce(f.Picture, [&](const QString& out) { return TwoColourPicture().save(out, "PNG"); }, &err) &&
      MakeOnce(f.PictureOddName, [&](const QString& out) { return CopyBytes(f.Picture, out); }, &err) &&
      MakeOnce(f.TruncatedJpeg, [&](const QString& out) {
        QByteArray jpeg;
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        // Scaling up to 640x480 makes a larger file, so cutting it in half ends inside the image
        // data.
        TwoColourPicture().scaled(640, 480).save(&b, "JPEG", 90);
        return WriteBytes(out, jpeg.left(jpeg.size() / 2));
      }, &err) &&
      MakeOnce(f.TruncatedPng, [&](const QString& out) {
        const QByteArray png = ReadBytes(f.Picture);
        return !png.isEmpty() && WriteBytes(out, png.left(png.size() / 2));
      }, &err) &&
      MakeOnce(f.EmptyFile, [&](const QString& out) { return WriteBytes(out, QByteArray()); }, &err) &&
      MakeOnce(f.TextAsJpeg, [&](const QString& out) {
        return WriteBytes(out, "This is a text file, not a picture.\n");
      }, &err);
  return f;
}

}  // namespace

const TMediaFixtures& MediaFixtures() {
  // A function-local static: Make runs on first use only, and its result is shared by all tests.
  static const TMediaFixtures fixtures = Make();
  return fixtures;
}

bool RunFfmpeg(const QStringList& Args, QString* Error) {
  QProcess p;
  // -y lets ffmpeg overwrite the temporary name; -nostdin keeps it from waiting on the terminal.
  p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + Args);
  if (!p.waitForStarted(10000)) {
    *Error = QStringLiteral("ffmpeg is not installed");
    return false;
  }
  // A crash, a nonzero exit or a run longer than 60 s all count as failure, with ffmpeg's error
  // output kept.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *Error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return false;
  }
  return true;
}

bool WaitFor(const std::function<bool()>& Done, int Ms) {
  return QTest::qWaitFor(Done, Ms);
}

// Each channel, alpha included, is compared on its own, e.g. (250,0,0) and (255,0,0) are near with
// a tolerance of 5.
bool Near(QRgb A, QRgb B, int Tolerance) {
  return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
         std::abs(qBlue(A) - qBlue(B)) <= Tolerance && std::abs(qAlpha(A) - qAlpha(B)) <= Tolerance;
}

bool Opaque(const QImage& Image) {
  for (int y = 0; y < Image.height(); ++y) {
    // Each scan line is read as QRgb values, so this expects an image with 32 bits per pixel.
    const auto* row = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
    for (int x = 0; x < Image.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}
