// First-frame thumbnails of videos and background decoding of pictures.
#include <QThread>

#include <map>
#include <set>

#include "media_test_support.h"
#include "platform/media/vx_thumbnailer.h"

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

TEST(VideoFirstFrame, BadFilesGiveAReasonWithinTheTimeout) {
  MEDIA_FIXTURES_OR_SKIP();
  const TMediaFixtures& f = MediaFixtures();
  for (const QString& file : {f.AudioOnly, f.CorruptMp4, f.MissingCodec, f.TextAsJpeg, f.EmptyFile, f.Missing}) {
    const TvxVideoFrameResult r = VideoFirstFrame(file, QSize(100, 100), 5000);
    EXPECT_TRUE(r.Picture.isNull()) << qPrintable(file);
    EXPECT_FALSE(r.Error.isEmpty()) << qPrintable(file);
  }
}

TEST(Thumbnailer, AnswersOnTheCallersThreadForEachRequest) {
  MEDIA_FIXTURES_OR_SKIP();
  const TMediaFixtures& f = MediaFixtures();
  TvxThumbnailer thumbs;
  struct TAnswer {
    QString File;
    QImage Picture;
    QString Error;
  };
  std::map<quint64, TAnswer> answers;
  bool offThread = false;
  QObject::connect(&thumbs, &TvxThumbnailer::Ready,
                   [&](quint64 id, const QString& file, const QImage& picture, const QString& error) {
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

TEST(Thumbnailer, DestroyedWithWorkQueuedDropsTheAnswers) {
  MEDIA_FIXTURES_OR_SKIP();
  int answers = 0;
  {
    TvxThumbnailer thumbs;
    QObject::connect(&thumbs, &TvxThumbnailer::Ready, [&] { ++answers; });
    for (int i = 0; i < 6; ++i) thumbs.RequestVideoFrame(MediaFixtures().Clip, QSize(100, 100));
  }
  QTest::qWait(200);
  EXPECT_EQ(answers, 0);
}
