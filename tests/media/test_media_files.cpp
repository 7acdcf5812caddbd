// File names, the picture-or-video test, folder listing and picture decoding.
#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "media_test_support.h"
#include "platform/media/vx_media_files.h"

TEST(MediaFixtures, Generate) {
  const TMediaFixtures& f = MediaFixtures();
  ASSERT_TRUE(f.Ok) << qPrintable(f.Error);
}

struct TExtensionCase {
  const char* Name;
  bool InStrip;    // accepted by the strip (picture dialog, folder)
  bool IsPicture;  // a picture when dropped; otherwise a video
};

TEST(ExtensionTest, DecidesAsTheListsSay) {
  const TExtensionCase cases[] = {
      {"/p/photo.jpg", true, true},
      {"/p/PHOTO.JPG", true, true},         // upper case counts
      {"/p/photo.webp", true, true},
      {"/p/icon.ico", true, false},         // strip item, but a video when dropped
      {"/p/clip.mp4", false, false},
      {"/p/noextension", false, false},     // no extension: a video
      {"/p/dir.jpg/noext", false, false},   // the dot belongs to a folder
      {"/p/file.", true, true},             // "." alone is a substring of both lists
      {"/p/half.jp", true, true},           // substring search: ".jp" occurs in both
      {"/p/half.tif", true, true},
      {"/p/x.pn", true, true},
      {"/p/x.g", true, true},               // a prefix of ".gif"
      {"/p/x.mp", false, false},            // "bmp" holds "mp", but not ".mp"
      {"/p/x.bmpx", false, false},
      {"/p/archive.tar.GIF", true, true},   // only the last dot counts
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.Name);
    EXPECT_EQ(ExtensionOccursIn(name, StripPictureList), c.InStrip) << c.Name;
    EXPECT_EQ(ExtensionOccursIn(name, PictureList), c.IsPicture) << c.Name;
  }
  EXPECT_EQ(FileExtension("/a.b/c"), QString());
  EXPECT_EQ(FileExtension("/a/c.Tar.Gz"), QString(".Gz"));
}

TEST(FileNames, BytesThatAreNotUtf8SurviveTheRoundTrip) {
  const QByteArray cases[] = {
      QByteArray("/plain/ascii.png"),
      QByteArray("/utf8/caf\xc3\xa9.png"),
      QByteArray("/latin1/caf\xe9.png"),
      QByteArray("/cut/\xe2\x82.png"),        // a sequence cut short
      QByteArray("/overlong/\xc0\xaf.png"),   // an overlong slash must not become '/'
      QByteArray("/surrogate/\xed\xa0\x80.png"),
      QByteArray("/mixed/\xff\xfe\xc3\xa9\x80"),
  };
  for (const QByteArray& native : cases) {
    const QString name = DecodeFileName(native);
    EXPECT_EQ(EncodeFileName(name), native) << native.toHex().constData();
    EXPECT_FALSE(name.contains(QChar(0xFFFD)));
  }
  EXPECT_EQ(DecodeFileName("/utf8/caf\xc3\xa9.png"), QString::fromUtf8("/utf8/caf\xc3\xa9.png"));
  EXPECT_EQ(DecodeFileName("/overlong/\xc0\xaf").count(QLatin1Char('/')), 2);  // no third one
}

TEST(FileNames, DroppedUrlKeepsTheBytes) {
  EXPECT_EQ(EncodeFileName(FileNameFromUrl(QUrl::fromEncoded("file:///tmp/caf%E9%20x.png"))),
            QByteArray("/tmp/caf\xe9 x.png"));
  EXPECT_EQ(FileNameFromUrl(QUrl::fromEncoded("file:///tmp/caf%C3%A9.png")), QString::fromUtf8("/tmp/caf\xc3\xa9.png"));
  EXPECT_TRUE(FileNameFromUrl(QUrl("https://example.invalid/a.png")).isEmpty());
  EXPECT_EQ(FileUri("/tmp/a b%\xc3\xa9.png"), QByteArray("file:///tmp/a%20b%25%C3%A9.png"));
}

TEST(FileNames, FolderListsFilesOnlyAndOddNamesLoad) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string base = dir.path().toStdString();
  std::filesystem::create_directory(base + "/sub.png");
  std::ofstream(base + "/a.png") << "x";
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(QColor(10, 200, 30));
  const QString odd = DecodeFileName(QByteArray(base.c_str()) + "/caf\xe9.png");
  {
    std::ofstream out(EncodeFileName(odd).toStdString(), std::ios::binary);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    out.write(png.constData(), png.size());
  }
  QStringList files = ListFolderFiles(dir.path());
  files.sort();
  ASSERT_EQ(files.size(), 2);  // the folder named sub.png is skipped
  EXPECT_EQ(files[0], dir.path() + "/a.png");
  EXPECT_EQ(files[1], odd);
  // Trailing separator or not, the same list.
  EXPECT_EQ(ListFolderFiles(dir.path() + "/").size(), 2);
  EXPECT_TRUE(ListFolderFiles(dir.path() + "/nope").isEmpty());

  const TvxPictureResult r = LoadPicture(odd);
  EXPECT_FALSE(r.Picture.isNull()) << qPrintable(r.Error);
  EXPECT_TRUE(Near(r.Picture.pixel(3, 3), qRgb(10, 200, 30), 0));
  // QTemporaryDir cannot name the odd file to remove it.
  std::filesystem::remove(EncodeFileName(odd).toStdString());
}

namespace {

// A JPEG with an EXIF orientation tag put in front of its other segments.
QByteArray JpegWithOrientation(const QImage& Image, quint16 Orientation) {
  QByteArray jpeg;
  QBuffer b(&jpeg);
  b.open(QIODevice::WriteOnly);
  Image.save(&b, "JPEG", 95);
  QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
  tiff += QByteArray("\0\x01", 2);                          // one entry
  tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);        // Orientation, SHORT, count 1
  tiff += char(Orientation >> 8);
  tiff += char(Orientation & 0xFF);
  tiff += QByteArray("\0\0", 2);
  tiff += QByteArray("\0\0\0\0", 4);                        // no next directory
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  const int len = payload.size() + 2;
  QByteArray app1("\xff\xe1", 2);
  app1 += char(len >> 8);
  app1 += char(len & 0xFF);
  app1 += payload;
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

QString WriteTemp(const QTemporaryDir& Dir, const char* Name, const QByteArray& Bytes) {
  const QString path = Dir.path() + '/' + Name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(Bytes);
  return path;
}

QImage LeftRedRightBlue(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h, QColor(255, 0, 0));
  p.fillRect(w / 2, 0, w - w / 2, h, QColor(0, 0, 255));
  return img;
}

}  // namespace

TEST(LoadPicture, TurnsByExifOrientation) {
  QTemporaryDir dir;
  // 80 wide, 40 high; orientation 6 means "turn 90 degrees clockwise to view".
  const QString path = WriteTemp(dir, "turned.jpg", JpegWithOrientation(LeftRedRightBlue(80, 40), 6));
  TvxPictureResult r = LoadPicture(path);
  ASSERT_FALSE(r.Picture.isNull()) << qPrintable(r.Error);
  EXPECT_EQ(r.Picture.size(), QSize(40, 80));
  EXPECT_EQ(r.FullSize, QSize(40, 80));
  EXPECT_EQ(r.Picture.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_TRUE(Near(r.Picture.pixel(20, 10), qRgb(255, 0, 0), 40));  // the left half is now on top
  EXPECT_TRUE(Near(r.Picture.pixel(20, 70), qRgb(0, 0, 255), 40));

  // A box given the right way up bounds the turned picture.
  r = LoadPicture(path, QSize(100, 20));
  ASSERT_FALSE(r.Picture.isNull());
  EXPECT_EQ(r.Picture.height(), 20);
  EXPECT_EQ(r.Picture.width(), 10);
}

TEST(LoadPicture, LargePicturesAreScaledDownWithinTheLimit) {
  QTemporaryDir dir;
  const QImage big = LeftRedRightBlue(2000, 1500);
  QByteArray jpeg, png;
  QBuffer bj(&jpeg), bp(&png);
  bj.open(QIODevice::WriteOnly);
  bp.open(QIODevice::WriteOnly);
  big.save(&bj, "JPEG", 80);
  big.save(&bp, "PNG");
  const qint64 limit = qint64(1) << 20;  // far below the 12 MB the pictures need
  for (const QString& path : {WriteTemp(dir, "big.jpg", jpeg), WriteTemp(dir, "big.png", png)}) {
    const TvxPictureResult r = LoadPicture(path, QSize(), limit);
    ASSERT_FALSE(r.Picture.isNull()) << qPrintable(path) << ": " << qPrintable(r.Error);
    EXPECT_LE(qint64(r.Picture.width()) * r.Picture.height() * 4, limit) << qPrintable(path);
    EXPECT_GE(qint64(r.Picture.width()) * r.Picture.height() * 4, limit / 2) << qPrintable(path);
    EXPECT_NEAR(double(r.Picture.width()) / r.Picture.height(), 2000.0 / 1500.0, 0.02);
    EXPECT_EQ(r.FullSize, QSize(2000, 1500));
    EXPECT_TRUE(Near(r.Picture.pixel(5, 5), qRgb(255, 0, 0), 40));
  }
  // Within the limit: the picture's own size.
  const TvxPictureResult whole = LoadPicture(WriteTemp(dir, "whole.png", png));
  EXPECT_EQ(whole.Picture.size(), QSize(2000, 1500));
}

TEST(LoadPicture, BadFilesGiveAReasonAndNoPicture) {
  MEDIA_FIXTURES_OR_SKIP();
  const TMediaFixtures& f = MediaFixtures();
  for (const QString& path : {f.TruncatedJpeg, f.TruncatedPng, f.EmptyFile, f.TextAsJpeg, f.Missing, f.Clip}) {
    const TvxPictureResult r = LoadPicture(path);
    EXPECT_TRUE(r.Picture.isNull()) << qPrintable(path);
    EXPECT_FALSE(r.Error.isEmpty()) << qPrintable(path);
  }
  // The complete picture and its oddly named copy load.
  for (const QString& path : {f.Picture, f.PictureOddName}) {
    const TvxPictureResult r = LoadPicture(path);
    ASSERT_FALSE(r.Picture.isNull()) << qPrintable(r.Error);
    EXPECT_TRUE(Near(r.Picture.pixel(2, 2), qRgb(255, 0, 0), 0));
    EXPECT_TRUE(Near(r.Picture.pixel(60, 2), qRgb(0, 0, 255), 0));
  }
}

TEST(LoadPicture, JpegCheckIgnoresDataAfterTheEnd) {
  // Bytes after the end-of-image marker (camera trailers) do not make a
  // complete JPEG look truncated; a cut inside the scan does.
  QTemporaryDir dir;
  QByteArray jpeg;
  QBuffer b(&jpeg);
  b.open(QIODevice::WriteOnly);
  LeftRedRightBlue(64, 48).save(&b, "JPEG", 90);
  static const char kTrailer[] = "\xff\xda\x00\x08 trailer with markers \xff\xd8";
  const QByteArray trailer(kTrailer, sizeof kTrailer - 1);
  EXPECT_FALSE(LoadPicture(WriteTemp(dir, "trailer.jpg", jpeg + trailer)).Picture.isNull());
  EXPECT_TRUE(LoadPicture(WriteTemp(dir, "cut.jpg", jpeg.left(jpeg.size() - 10))).Picture.isNull());
}

// Found by fuzz_picture: a GIF whose logical screen (2057x7) is wider than the
// size its decoder announces (9x7) must still keep within the box asked for.
TEST(LoadPicture, GifLargerThanAnnouncedKeepsWithinTheBox) {
  const QByteArray gif = QByteArray::fromBase64(
      "R0lGODlhCQgHAPMAAP8AANUAKtUAK6oAVYAAf1UAqisA1CoA1QAA/4AAgAAAAAAAAAAAAAAAAAAAAAAAACH5BAAAAAAALAAAAAAJ"
      "AAcAAAQWEMg5g7136L2TJ95XAP/Y/+AAAAkDAREAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAj/xAAZEAABBQAAAAAAAAAA"
      "AAAAAAAAAgMXUqH/xAAWAQEBAQAAAAAAAAAAAAAAAAAABwAAAAAAAAACBBhSof8=");
  const TvxPictureResult boxed = DecodePicture(gif, QSize(512, 512), qint64(16) << 20);
  ASSERT_FALSE(boxed.Picture.isNull()) << qPrintable(boxed.Error);
  EXPECT_LE(boxed.Picture.width(), 512);
  EXPECT_LE(boxed.Picture.height(), 512);
  const TvxPictureResult whole = DecodePicture(gif);
  EXPECT_EQ(whole.Picture.size(), whole.FullSize);
}
