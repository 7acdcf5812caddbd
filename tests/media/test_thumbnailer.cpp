// First-frame thumbnails of videos and background decoding of pictures.
#include <sys/time.h>
#include <utime.h>

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <set>

#include "media_test_support.h"
#include "platform/media/vx_media_files.h"
#include "platform/media/vx_thumbnailer.h"

// Both clips have a 4:3 first frame, so fitting it into a 100 x 100 box keeps the aspect and gives
// 100 x 75. The sampled points lie in the red left, blue right and green lower areas of that
// frame, with a tolerance of 30 for codec loss.
TEST(VideoFirstFrame, IsTheFirstFrameScaledToFit) {
  MEDIA_FIXTURES_OR_SKIP();
  for (const QString& file : {MediaFixtures().Clip, MediaFixtures().ClipOddName}) {
    const TvxVideoFrameResult r = VideoFirstFrame(file, QSize(100, 100));
    ASSERT_FALSE(r.Picture.isNull()) << qPrintable(r.Error);
    EXPECT_EQ(r.Picture.size(), QSize(100, 75));
    EXPECT_EQ(r.Picture.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(Opaque(r.Picture));
    EXPECT_TRUE(Near(r.Picture.pixel(20, 15), qRgb(255, 0, 0), 30));
    EXPECT_TRUE(Near(r.Picture.pixel(80, 15), qRgb(0, 0, 255), 30));
    EXPECT_TRUE(Near(r.Picture.pixel(50, 60), qRgb(0, 255, 0), 30));
  }
  // No box: the frame's own size.
  EXPECT_EQ(VideoFirstFrame(MediaFixtures().Clip, QSize()).Picture.size(), QSize(160, 120));
}

// The third argument bounds the wait in milliseconds. Each bad input must come back with a null
// picture and a non-empty reason, never a blank frame.
TEST(VideoFirstFrame, BadFilesGiveAReasonWithinTheTimeout) {
  MEDIA_FIXTURES_OR_SKIP();
  const TMediaFixtures& f = MediaFixtures();
  for (const QString& file : {f.AudioOnly, f.CorruptMp4, f.MissingCodec, f.TextAsJpeg, f.EmptyFile, f.Missing}) {
    const TvxVideoFrameResult r = VideoFirstFrame(file, QSize(100, 100), 5000);
    EXPECT_TRUE(r.Picture.isNull()) << qPrintable(file);
    EXPECT_FALSE(r.Error.isEmpty()) << qPrintable(file);
  }
}

// Four requests of both kinds are queued at once. Each must get its own id and one answer,
// delivered on the application thread although the work runs elsewhere. The 64 x 48 picture fitted
// to 32 x 32 gives 32 x 24, and an empty box keeps its own 64 x 48.
TEST(Thumbnailer, AnswersOnTheCallersThreadForEachRequest) {
  MEDIA_FIXTURES_OR_SKIP();
  const TMediaFixtures& f = MediaFixtures();
  TvxThumbnailer thumbs;
  struct TAnswer {
    QString File;
    QImage Picture;
    QString Error;
  };
  // Keyed by request id, so answers arriving in any order still match their request.
  std::map<quint64, TAnswer> answers;
  bool offThread = false;
  QObject::connect(&thumbs, &TvxThumbnailer::Ready,
                   [&](quint64 id, const QString& file, const QImage& picture, const QString& error) {
                     // Latches true once any answer comes from another thread; one off-thread call
                     // is enough to fail.
                     offThread |= QThread::currentThread() != qApp->thread();
                     answers[id] = {file, picture, error};
                   });
  const quint64 video = thumbs.RequestVideoFrame(f.Clip, QSize(100, 100));
  const quint64 picture = thumbs.RequestPicture(f.Picture, QSize(32, 32));
  const quint64 broken = thumbs.RequestPicture(f.TruncatedJpeg, QSize(32, 32));
  const quint64 full = thumbs.RequestPicture(f.PictureOddName, QSize());
  EXPECT_EQ(std::set<quint64>({video, picture, broken, full}).size(), 4u);
  ASSERT_TRUE(WaitFor([&] { return answers.size() == 4; }, 15000));
  EXPECT_FALSE(offThread);
  EXPECT_EQ(answers[video].File, f.Clip);
  EXPECT_EQ(answers[video].Picture.size(), QSize(100, 75));
  EXPECT_EQ(answers[picture].Picture.size(), QSize(32, 24));
  EXPECT_TRUE(answers[broken].Picture.isNull());
  EXPECT_FALSE(answers[broken].Error.isEmpty());
  EXPECT_EQ(answers[full].Picture.size(), QSize(64, 48));
}

// Six video jobs are queued and the thumbnailer is destroyed at once. Nothing may still reach the
// lambda, whose captured counter outlives the object only by this scope.
TEST(Thumbnailer, DestroyedWithWorkQueuedDropsTheAnswers) {
  MEDIA_FIXTURES_OR_SKIP();
  int answers = 0;
  {
    TvxThumbnailer thumbs;
    QObject::connect(&thumbs, &TvxThumbnailer::Ready, [&] { ++answers; });
    for (int i = 0; i < 6; ++i) thumbs.RequestVideoFrame(MediaFixtures().Clip, QSize(100, 100));
  }
  // qWait runs the event loop, so any answer already posted would be delivered and counted here.
  QTest::qWait(200);
  EXPECT_EQ(answers, 0);
}

namespace {

// The answer to one thumbnail request, waited for.
QImage ThumbnailOf(TvxThumbnailer& Thumbs, const QString& File, bool Video) {
  QImage answer;
  bool done = false;
  // Connecting after the request works only if Ready is not emitted inside RequestThumbnail
  // itself.
  const quint64 id = Thumbs.RequestThumbnail(File, Video);
  auto c = QObject::connect(&Thumbs, &TvxThumbnailer::Ready, [&](quint64 got, const QString&, const QImage& p, const QString&) {
    // Answers to other requests on the same thumbnailer are ignored by id.
    if (got != id) return;
    answer = p;
    done = true;
  });
  WaitFor([&] { return done; }, 10000);
  // The lambda captures locals by reference, so it must not stay connected once this function
  // returns.
  QObject::disconnect(c);
  return answer;
}

}  // namespace

TEST(ThumbnailCache, NamesFilesAsTheDesktopDoes) {
  const QString name = DecodeFileName("/photos/a b&c#d[1]caf\xe9.png");
  EXPECT_EQ(ThumbnailUri(name), QByteArray("file:///photos/a%20b&c%23d%5B1%5Dcaf%E9.png"));
  const QByteArray md5 = QCryptographicHash::hash("file:///photos/a%20b&c%23d%5B1%5Dcaf%E9.png",
                                                  QCryptographicHash::Md5).toHex();
  EXPECT_TRUE(CachedThumbnailPath(name).endsWith("/thumbnails/normal/" + md5 + ".png"));
}

// For each file there are three passes. First a thumbnail is made. Then a planted 10 x 10 image
// with matching keys must be returned unchanged, which shows the cache is read. Last, moving the
// file's mtime forward makes the stored MTime stale, so the thumbnail is made again at its first
// size.
TEST(ThumbnailCache, WrittenOnceReadAfterAndRemadeWhenTheFileChanges) {
  MEDIA_FIXTURES_OR_SKIP();
  QTemporaryDir dir;
  const QString picture = dir.filePath("p.png"), clip = dir.filePath("c.mp4");
  ASSERT_TRUE(QFile::copy(MediaFixtures().Picture, picture));
  ASSERT_TRUE(QFile::copy(MediaFixtures().Clip, clip));
  TvxThumbnailer thumbs;
  for (const QString& file : {picture, clip}) {
    SCOPED_TRACE(file.toStdString());
    const bool video = file == clip;
    const QImage made = ThumbnailOf(thumbs, file, video);
    ASSERT_FALSE(made.isNull());
    // The 64 x 48 picture fits within 128 and keeps its size; the 160 x 120 clip frame is brought
    // down to 128 x 96.
    EXPECT_EQ(made.size(), video ? QSize(128, 96) : QSize(64, 48));
    // Written with the keys other programs check.
    const QImage cached(CachedThumbnailPath(file));
    EXPECT_EQ(cached.text("Thumb::URI").toUtf8(), ThumbnailUri(file));
    struct stat st;
    ASSERT_EQ(::stat(EncodeFileName(file).constData(), &st), 0);
    // The modification time is stored as decimal seconds and compared against stat of the native
    // byte name.
    EXPECT_EQ(cached.text("Thumb::MTime"), QString::number(st.st_mtime));
    // 0x0077 masks every group and other bit of QFileDevice::Permissions, so the cache file must
    // be readable by its owner alone.
    EXPECT_EQ(QFileInfo(CachedThumbnailPath(file)).permissions() & 0x0077, 0);

    // A cached thumbnail that still describes the file is taken as it is.
    QImage marked(10, 10, QImage::Format_ARGB32);
    marked.fill(Qt::yellow);
    marked.setText("Thumb::URI", QString::fromLatin1(ThumbnailUri(file)));
    marked.setText("Thumb::MTime", QString::number(st.st_mtime));
    ASSERT_TRUE(marked.save(CachedThumbnailPath(file), "PNG"));
    EXPECT_EQ(ThumbnailOf(thumbs, file, video).size(), QSize(10, 10));

    // Once the file changes, it is made again.
    const utimbuf later{st.st_atime, st.st_mtime + 10};
    // The access time is kept and the modification time moves 10 seconds later, set through the
    // encoded byte name so odd names work too.
    ASSERT_EQ(::utime(EncodeFileName(file).constData(), &later), 0);
    EXPECT_EQ(ThumbnailOf(thumbs, file, video).size(), made.size());
  }
}

// One-bit palette pictures, as image tools write a single colour: the
// thumbnail is that colour, not noise.
TEST(Thumbnailer, OneBitPalettePicturesKeepTheirColours) {
  QTemporaryDir dir;
  // 300 x 200 fitted to the 128 limit gives 128 x 85, with the colour edge near row 42. Rows 10
  // and 75 therefore sit well inside the white and blue halves.
  QImage mono(300, 200, QImage::Format_Mono);
  mono.setColorTable({qRgb(255, 255, 255), qRgb(51, 102, 204)});
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) mono.setPixel(x, y, y < 100 ? 0 : 1);  // white over blue
  const QString file = dir.filePath("mono.png");
  ASSERT_TRUE(mono.save(file, "PNG"));
  // The PNG must read back at depth 1, so the one-bit palette path is what gets tested.
  ASSERT_EQ(QImage(file).depth(), 1);
  TvxThumbnailer thumbs;
  const QImage thumb = ThumbnailOf(thumbs, file, false);
  ASSERT_EQ(thumb.size(), QSize(128, 85));
  for (int x : {5, 60, 120}) {
    EXPECT_TRUE(Near(thumb.pixel(x, 10), qRgb(255, 255, 255), 8)) << x;
    EXPECT_TRUE(Near(thumb.pixel(x, 75), qRgb(51, 102, 204), 8)) << x;
  }
}

// Eight video jobs are queued before one picture request. An index of at most 3 lets at most three
// answers come ahead of the picture, not all eight.
TEST(Thumbnailer, PicturesGoBeforeQueuedThumbnails) {
  MEDIA_FIXTURES_OR_SKIP();
  TvxThumbnailer thumbs;
  std::vector<quint64> answered;
  // Qt allows a lambda with fewer parameters than the signal; only the id is kept.
  QObject::connect(&thumbs, &TvxThumbnailer::Ready, [&](quint64 id) { answered.push_back(id); });
  for (int i = 0; i < 8; ++i) thumbs.RequestVideoFrame(MediaFixtures().Clip, QSize(100, 100));
  const quint64 picked = thumbs.RequestPicture(MediaFixtures().Picture, QSize());
  ASSERT_TRUE(WaitFor([&] { return answered.size() == 9; }, 30000));
  const auto at = std::find(answered.begin(), answered.end(), picked) - answered.begin();
  EXPECT_LE(at, 3);  // after at most the jobs already running
}
