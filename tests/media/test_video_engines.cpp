// Both video engines on a short generated clip: frames, seeking, pause, stop,
// end of stream, volume, and bad files.
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "media_test_support.h"
#include "platform/media/vx_video_external.h"
#include "platform/media/vx_video_internal.h"

namespace {

// An engine with what the viewer does on each frame: take it on the UI thread
// and copy it into a picture.
struct TPlayer {
  std::unique_ptr<TvxVideoEngine> Engine;
  QImage Picture;
  int Frames = 0;
  qint64 LastTime = -1;
  TvxVideoSample LastSample;
  bool OffThread = false;  // a frame report that did not come on the UI thread
  QStringList Errors;
  int Ends = 0;

  explicit TPlayer(const std::string& kind) {
    if (kind == "Interno")
      Engine = std::make_unique<TvxInternalVideoEngine>();
    else
      Engine = std::make_unique<TvxExternalVideoEngine>();
    QObject::connect(Engine.get(), &TvxVideoEngine::NewFrame, [this] {
      OffThread |= QThread::currentThread() != qApp->thread();
      const TvxVideoSample s = Engine->TakeSample();
      if (s.IsNull() || !s.CopyTo(Picture)) return;
      LastSample = s;
      ++Frames;
      LastTime = s.Time();
    });
    QObject::connect(Engine.get(), &TvxVideoEngine::ErrorOccurred, [this](const QString& e) { Errors << e; });
    QObject::connect(Engine.get(), &TvxVideoEngine::EndOfStream, [this] { ++Ends; });
  }
  bool WaitFrames(int n, int ms = 8000) {
    const int target = Frames + n;
    return WaitFor([&] { return Frames >= target; }, ms);
  }
  bool WaitTime(qint64 atLeast, int ms = 8000) {
    return WaitFor([&] { return LastTime >= atLeast; }, ms);
  }
};

class VideoEngine : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { MEDIA_FIXTURES_OR_SKIP(); }
  const TMediaFixtures& F() { return MediaFixtures(); }
};

}  // namespace

TEST_P(VideoEngine, PlaysOpaqueFramesOfTheVideosSize) {
  TPlayer p(GetParam());
  ASSERT_TRUE(p.Engine->Connect(F().Clip));
  EXPECT_TRUE(p.Engine->Connected());
  EXPECT_EQ(p.Engine->State(), vsStopped);
  p.Engine->Run();
  EXPECT_EQ(p.Engine->State(), vsRunning);
  ASSERT_TRUE(p.WaitFrames(5)) << p.Errors.join("; ").toStdString();
  EXPECT_FALSE(p.OffThread);
  EXPECT_EQ(p.Picture.size(), QSize(160, 120));
  EXPECT_TRUE(Opaque(p.Picture));
  // The right way up and the right way round: red top-left, blue top-right, green below.
  EXPECT_TRUE(Near(p.Picture.pixel(40, 30), qRgb(255, 0, 0), 24)) << std::hex << p.Picture.pixel(40, 30);
  EXPECT_TRUE(Near(p.Picture.pixel(120, 30), qRgb(0, 0, 255), 24)) << std::hex << p.Picture.pixel(120, 30);
  EXPECT_TRUE(Near(p.Picture.pixel(80, 90), qRgb(0, 255, 0), 24)) << std::hex << p.Picture.pixel(80, 90);
  EXPECT_TRUE(WaitFor([&] { return p.Engine->Duration() > 0; }, 2000));
  EXPECT_NEAR(double(p.Engine->Duration()), 2000.0, 100.0);

  // Into a picture of another size: only the rows and columns both hold.
  QImage other(200, 100, QImage::Format_ARGB32_Premultiplied);
  other.fill(qRgba(1, 2, 3, 4));
  ASSERT_FALSE(p.LastSample.IsNull());
  ASSERT_TRUE(p.LastSample.CopyTo(PixelRowsOf(other)));
  EXPECT_TRUE(Near(other.pixel(40, 30), qRgb(255, 0, 0), 24));
  EXPECT_TRUE(Near(other.pixel(159, 99), qRgb(0, 255, 0), 24));
  EXPECT_EQ(other.pixel(160, 0), qRgba(1, 2, 3, 4));
  EXPECT_EQ(other.pixel(199, 99), qRgba(1, 2, 3, 4));
  EXPECT_TRUE(Opaque(other.copy(0, 0, 160, 100)));
  EXPECT_TRUE(p.Errors.isEmpty()) << p.Errors.join("; ").toStdString();
}

TEST_P(VideoEngine, OddFileNamesPlay) {
  TPlayer p(GetParam());
  ASSERT_TRUE(p.Engine->Connect(F().ClipOddName));
  p.Engine->Run();
  EXPECT_TRUE(p.WaitFrames(3)) << p.Errors.join("; ").toStdString();
  EXPECT_EQ(p.Picture.size(), QSize(160, 120));
}

TEST_P(VideoEngine, SeeksWhilePlayingAndBeforeStart) {
  TPlayer p(GetParam());
  ASSERT_TRUE(p.Engine->Connect(F().Clip));
  p.Engine->Run();
  ASSERT_TRUE(p.WaitFrames(3));
  ASSERT_LT(p.LastTime, 1000);
  // The way the viewer seeks: pause, position, run.
  p.Engine->Pause();
  p.Engine->SetPosition(1200);
  p.Engine->Run();
  EXPECT_EQ(p.Engine->Position(), 1200);  // answered at once, before the seek is done
  ASSERT_TRUE(p.WaitTime(1150)) << "last frame at " << p.LastTime;
  EXPECT_LT(p.LastTime, 1600);
  EXPECT_TRUE(WaitFor([&] { return p.Engine->Position() >= 1150; }, 2000)) << p.Engine->Position();

  // A seek asked for before playback has started is kept until it can be made.
  TPlayer q(GetParam());
  ASSERT_TRUE(q.Engine->Connect(F().Clip));
  q.Engine->SetPosition(1000);
  q.Engine->Run();
  EXPECT_TRUE(q.WaitTime(950)) << "last frame at " << q.LastTime;
  EXPECT_EQ(q.Ends, 0);
}

TEST_P(VideoEngine, PauseHoldsAndRunGoesOn) {
  TPlayer p(GetParam());
  ASSERT_TRUE(p.Engine->Connect(F().Clip));
  p.Engine->Run();
  ASSERT_TRUE(p.WaitFrames(5));
  p.Engine->Pause();
  EXPECT_EQ(p.Engine->State(), vsPaused);
  QTest::qWait(300);  // a frame on its way may still land
  const int frames = p.Frames;
  const qint64 at = p.LastTime;
  QTest::qWait(500);
  EXPECT_LE(p.Frames, frames + 1);
  p.Engine->Run();
  ASSERT_TRUE(p.WaitFrames(3));
  EXPECT_GE(p.LastTime, at);
}

TEST_P(VideoEngine, VolumeIsALinearFraction) {
  TPlayer p(GetParam());
  ASSERT_TRUE(p.Engine->Connect(F().Clip));
  EXPECT_DOUBLE_EQ(p.Engine->Volume(), 1.0);  // a fresh file starts at full volume
  const std::pair<double, double> cases[] = {{0.5, 0.5}, {32767.0 / 65535.0, 32767.0 / 65535.0}, {0.0, 0.0},
                                             {1.5, 1.0}, {-0.2, 0.0}};
  for (auto [set, want] : cases) {
    p.Engine->SetVolume(set);
    EXPECT_NEAR(p.Engine->Volume(), want, 1e-6) << set;
  }
}

TEST_P(VideoEngine, BadFilesStopCleanly) {
  QTemporaryDir dir;
  const QString deleted = dir.path() + "/deleted.mp4";
  ASSERT_TRUE(QFile::copy(F().Clip, deleted));
  ASSERT_TRUE(QFile::remove(deleted));
  const QString files[] = {F().AudioOnly, F().CorruptMp4, F().MissingCodec, F().TextAsJpeg,
                           F().EmptyFile, F().Missing,    deleted};
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    TPlayer p(GetParam());
    p.Engine->StartTimeoutMs = 3000;
    if (!p.Engine->Connect(file)) {
      EXPECT_FALSE(p.Engine->Connected());
      p.Engine->Run();  // nothing to run
      EXPECT_EQ(p.Engine->State(), vsUninitialized);
      continue;
    }
    p.Engine->Run();
    EXPECT_TRUE(WaitFor([&] { return !p.Errors.isEmpty(); }, 5000)) << "no error reported";
    QTest::qWait(100);
    EXPECT_EQ(p.Errors.size(), 1) << p.Errors.join("; ").toStdString();
    EXPECT_EQ(p.Frames, 0);
    EXPECT_NE(p.Engine->State(), vsRunning);
    // The engine takes the next file as if nothing happened.
    ASSERT_TRUE(p.Engine->Connect(F().Clip));
    p.Engine->Run();
    EXPECT_TRUE(p.WaitFrames(2));
  }
}

// Opening, playing and dropping a video again and again leaves no file
// descriptors behind, whether the file plays or fails.
TEST_P(VideoEngine, RepeatedOpensLeakNoFiles) {
  auto openFiles = [] { return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size(); };
  TPlayer p(GetParam());
  p.Engine->StartTimeoutMs = 3000;
  auto cycle = [&](const QString& file) {
    if (!p.Engine->Connect(file)) return;
    p.Engine->Run();
    WaitFor([&] { return p.Frames > 0 || !p.Errors.isEmpty(); }, 5000);
    p.Engine->Disconnect();
    p.Frames = 0;
    p.Errors.clear();
  };
  // The first rounds load plugins and start the audio connection for good.
  for (int i = 0; i < 3; ++i) cycle(i % 2 ? F().CorruptMp4 : F().Clip);
  QTest::qWait(200);
  const qsizetype before = openFiles();
  for (int i = 0; i < 12; ++i) cycle(i % 3 == 2 ? F().CorruptMp4 : F().Clip);
  QTest::qWait(200);
  EXPECT_LE(openFiles(), before + 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, VideoEngine, ::testing::Values("Interno", "Externo"),
                         [](const auto& info) { return info.param; });

// The viewer's stop on the internal engine: back to the start, then stopped.
TEST(InternalEngine, StopRewindsAndEndOfStreamStops) {
  MEDIA_FIXTURES_OR_SKIP();
  TPlayer p("Interno");
  auto stopMovie = [&] {
    if (p.Engine->State() == vsRunning) {
      p.Engine->SetPosition(0);
      p.Engine->Stop();
    }
  };
  QObject::connect(p.Engine.get(), &TvxVideoEngine::EndOfStream, stopMovie);
  ASSERT_TRUE(p.Engine->Connect(MediaFixtures().Clip));
  p.Engine->Run();
  ASSERT_TRUE(p.WaitTime(500));
  stopMovie();
  EXPECT_EQ(p.Engine->State(), vsStopped);
  QTest::qWait(300);
  EXPECT_LE(p.Engine->Position(), 40);
  p.Engine->Run();
  ASSERT_TRUE(p.WaitFrames(2));
  EXPECT_LT(p.LastTime, 400) << "play after stop starts from the beginning";

  // Run to the end: the handler rewinds and stops.
  ASSERT_TRUE(WaitFor([&] { return p.Ends > 0; }, 6000));
  EXPECT_EQ(p.Engine->State(), vsStopped);
  QTest::qWait(300);
  EXPECT_LE(p.Engine->Position(), 40);
  const int frames = p.Frames;
  QTest::qWait(300);
  EXPECT_LE(p.Frames, frames + 1);
  p.Engine->Run();
  ASSERT_TRUE(p.WaitFrames(2));
  EXPECT_LT(p.LastTime, 400) << "play after the end starts from the beginning";
}

// The viewer's stop on the external engine clears the pipeline: play then does nothing.
TEST(ExternalEngine, DisconnectClearsAndEndOfStreamLeavesItAlone) {
  MEDIA_FIXTURES_OR_SKIP();
  TPlayer p("Externo");
  ASSERT_TRUE(p.Engine->Connect(MediaFixtures().Clip));
  p.Engine->Run();
  ASSERT_TRUE(p.WaitFrames(3));
  p.Engine->Disconnect();
  EXPECT_FALSE(p.Engine->Connected());
  EXPECT_EQ(p.Engine->State(), vsUninitialized);
  EXPECT_TRUE(p.Engine->TakeSample().IsNull());
  const int frames = p.Frames;
  p.Engine->Run();
  QTest::qWait(500);
  EXPECT_EQ(p.Frames, frames);

  // At the end the pipeline stays as it is, reporting the end once.
  ASSERT_TRUE(p.Engine->Connect(MediaFixtures().Clip));
  p.Engine->SetPosition(1500);
  p.Engine->Run();
  ASSERT_TRUE(WaitFor([&] { return p.Ends > 0; }, 6000));
  EXPECT_EQ(p.Ends, 1);
  EXPECT_EQ(p.Engine->State(), vsRunning);
  EXPECT_TRUE(p.Engine->Connected());
}
