// The video renderer: MP4 and WebM outputs with their streams and duration, the
// effect visible in the frames, sound carried over, cancel and failures that
// leave nothing behind, and an existing output replaced only on success.
#include <gst/pbutils/pbutils.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

#include "core/fx_adapter_qt.h"
#include "effects/fx_catalogue.h"
#include "media_test_support.h"
#include "platform/media/vx_gst_support.h"
#include "platform/media/vx_media_files.h"
#include "platform/media/vx_video_render.h"
#include "shader/fx_shader.h"
#include "shader/fx_shader_cpu.h"
#include "shader/fx_shader_gl.h"

namespace {

// A 160x120, 25 fps, 2 s clip with detail everywhere (so an effect shows), with and without sound.
struct TRenderClips {
  // Both paths lie in the media fixture folder. Ok is true only when both ffmpeg runs succeed, and
  // Error keeps the message of the run that failed.
  QString WithSound, Silent;
  bool Ok = false;
  QString Error;
};

const TRenderClips& Clips() {
  // Built once, on the first call, by the lambda. Every later call returns the same result, so a
  // failed generation is not retried and every test in the suite skips on the same Error.
  static const TRenderClips clips = [] {
    TRenderClips c;
    const QString dir = MediaFixtures().Dir;
    c.WithSound = dir + "/render-in.mp4";
    c.Silent = dir + "/render-in-silent.mp4";
    // Both clips share this source: 160x120 at 25 fps for 2 s, which is the 50 frames and 2.0 s
    // the render tests expect.
    const QStringList video = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2"};
    // Because of the &&, the silent clip is only made when the clip with sound succeeded.
    // -shortest ends the file with the shorter stream, and both streams here last 2 s.
    c.Ok = RunFfmpeg(video + QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "libx264",
                                         "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                         c.WithSound},
                     &c.Error) &&
           RunFfmpeg(video + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", c.Silent},
                     &c.Error);
    return c;
  }();
  return clips;
}

void EnsureEffects() {
  // The static initialiser runs the two registrations once per process. The bool has no other use,
  // and the void cast keeps it from counting as unused.
  static const bool once = [] {
    RegisterQtAdapters();
    RegisterCatalogue();
    return true;
  }();
  (void)once;
}

struct TStreams {
  // Video and Audio hold caps names such as video/x-h264 or audio/mpeg, which the format cases
  // compare against.
  QString Video, Audio;  // caps names of the first streams, empty when none
  int Width = 0, Height = 0;
  double Seconds = 0;
};

// Reads the file's first video and audio streams synchronously through GStreamer's discoverer. On
// any failure the defaults come back (empty names, zero size and length), so the callers' checks
// fail instead of crashing.
TStreams Probe(const QString& File) {
  TStreams s;
  EnsureGStreamer();
  // The discoverer gives up on a file after 10 seconds.
  GstDiscoverer* d = gst_discoverer_new(10 * GST_SECOND, nullptr);
  GstDiscovererInfo* info = gst_discoverer_discover_uri(d, FileUri(File).constData(), nullptr);
  // info may be null, or may carry a non-OK result for an unreadable file. Both cases leave s at
  // its defaults.
  if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
    auto capsName = [](GstDiscovererStreamInfo* i) {
      // The caps come back with their own reference, released once the name of their first
      // structure has been copied into a QString.
      GstCaps* caps = gst_discoverer_stream_info_get_caps(i);
      const QString name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
      gst_caps_unref(caps);
      return name;
    };
    GList* v = gst_discoverer_info_get_video_streams(info);
    if (v) {
      s.Video = capsName(GST_DISCOVERER_STREAM_INFO(v->data));
      s.Width = int(gst_discoverer_video_info_get_width(GST_DISCOVERER_VIDEO_INFO(v->data)));
      s.Height = int(gst_discoverer_video_info_get_height(GST_DISCOVERER_VIDEO_INFO(v->data)));
    }
    // The list holds references to the stream infos and is released once the first entry has been
    // read.
    gst_discoverer_stream_info_list_free(v);
    GList* a = gst_discoverer_info_get_audio_streams(info);
    if (a) s.Audio = capsName(GST_DISCOVERER_STREAM_INFO(a->data));
    gst_discoverer_stream_info_list_free(a);
    // The duration is in nanoseconds, so 2,000,000,000 becomes 2.0 seconds.
    s.Seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
  }
  if (info) gst_discoverer_info_unref(info);
  g_object_unref(d);
  return s;
}

// The frame shown at Seconds, as ffmpeg decodes it.
QImage FrameAt(const QString& File, double Seconds, const QString& Scratch) {
  QString err;
  // Removing the scratch picture first means a failed decode can't leave an older frame to be read
  // as this one.
  QFile::remove(Scratch);
  if (!RunFfmpeg({"-ss", QString::number(Seconds), "-i", File, "-frames:v", "1", Scratch}, &err)) return {};
  // Converted to the format the effect is applied in, so pixel comparisons between decoded and
  // computed frames agree.
  return QImage(Scratch).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Mean absolute difference per channel over the whole picture.
double MeanDiff(const QImage& A, const QImage& B) {
  // Pictures of different sizes give a huge value, so every threshold comparison against them
  // fails.
  if (A.size() != B.size()) return 1e9;
  double sum = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
      // Alpha is left out: only the three colour channels count.
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  // For a 160x120 picture in which every channel is off by 6, sum is 6 × 3 × 19200, and dividing
  // by 3 × 19200 gives 6.
  return sum / (3.0 * A.width() * A.height());
}

// The filter applied to Picture here, on this thread's own CPU device.
QImage ApplyHere(const TvxRenderJob& Job, QImage Picture) {
  // ShaderDevice is replaced before the filter is made, so the filter draws on a CPU device of the
  // picture's size.
  ShaderDevice = std::make_unique<TfxShaderDeviceCPU>(Picture.width(), Picture.height());
  QImage result;
  {
    auto filter = CreateFilterByName(Job.Filter.toStdString());
    // Point values are given on a picture of PointsSize and are scaled to this one. With 320x240
    // and a 160x120 frame, sx = sy = 0.5, so (160, 120) lands on (80, 60). An empty PointsSize
    // leaves points as they are.
    const double sx = Job.PointsSize.isEmpty() ? 1 : double(Picture.width()) / Job.PointsSize.width();
    const double sy = Job.PointsSize.isEmpty() ? 1 : double(Picture.height()) / Job.PointsSize.height();
    for (const auto& [name, value] : Job.Values) {
      // Values that are not points go to the filter unchanged.
      if (!IsPointValue(value)) {
        filter->SetValue(name, value);
        continue;
      }
      const TfxPoint p = DecodePoint(value);
      filter->SetValue(name, EncodePoint(MakePoint(float(p.X * sx), float(p.Y * sy))));
    }
    filter->SetValue("Input", EncodeObject(fxObject(&Picture)));
    // The output picture is copied because the filter that holds it is destroyed at the end of
    // this scope.
    if (const QImage* out = DecodeObject(filter->GetValue("Output")).As<QImage>()) result = out->copy();
  }
  ShaderDevice.reset();
  // Picture is a local copy, so its registration is dropped here, before it goes out of scope.
  ForgetObject(&Picture);
  return result;
}

class VideoRender : public ::testing::Test {
 protected:
  void SetUp() override {
    MEDIA_FIXTURES_OR_SKIP();
    // Without the generated clips every render test skips and shows the ffmpeg error.
    if (!Clips().Ok) GTEST_SKIP() << "no test clip: " << qPrintable(Clips().Error);
    EnsureEffects();
    ASSERT_TRUE(Dir.isValid());
  }
  // Every job writes into this test's scratch folder and uses the CPU device, with Invert unless
  // told otherwise.
  TvxRenderJob Job(const QString& Input, const QString& OutputName, const QString& Filter = "Invert") {
    TvxRenderJob job;
    job.Input = Input;
    job.Output = Dir.filePath(OutputName);
    job.Filter = Filter;
    job.Device = "cpu";
    return job;
  }
  TvxRenderResult Render(const TvxRenderJob& Job) {
    // The cancel flag is never set, so the render runs to its end.
    std::atomic<bool> cancel{false};
    return RenderVideo(Job, cancel);
  }
  // Names in the scratch folder: what a render left behind, temporaries included.
  QStringList Left() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

  // Each test gets a fresh scratch folder, removed with the fixture, and Left() lists what is in
  // it.
  QTemporaryDir Dir;
};

struct TFormatCase {
  const char* Output;
  const char* Device;
  const char* VideoCaps;
  const char* AudioCaps;
};

class VideoRenderFormat : public VideoRender, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(VideoRenderFormat, WritesBothStreamsWithTheInputsDurationAndTheEffectInEveryFrame) {
  const TFormatCase c = GetParam();
  TvxRenderJob job = Job(Clips().WithSound, c.Output, "SmoothMagnify");
  job.Device = c.Device;
  // The centre given on a picture twice the frame's size: it must land on the frame's centre.
  job.PointsSize = QSize(320, 240);
  // With the centre scaled to the frame's centre, a 3× magnification gives a picture far from the
  // input, which the checks below rely on.
  job.Values = {{"Center", EncodePoint(MakePoint(160, 120))}, {"Magnification", 3.0}, {"InnerRadius", 0.3}};
  const TvxRenderResult r = Render(job);
  // Only an error naming OpenGL counts as a missing GL device. Any other failure falls through to
  // the assertion.
  if (!r.Ok && r.Error.contains("OpenGL")) GTEST_SKIP() << "no OpenGL here";
  ASSERT_TRUE(r.Ok) << qPrintable(r.Error);
  EXPECT_EQ(r.Device, c.Device);
  // 25 fps × 2 s gives 50 frames.
  EXPECT_EQ(r.Frames, 50);
  EXPECT_EQ(Left(), QStringList{c.Output});  // no temporary left beside it

  const TStreams s = Probe(job.Output);
  EXPECT_EQ(s.Video, c.VideoCaps);
  EXPECT_EQ(s.Audio, c.AudioCaps);
  EXPECT_EQ(s.Width, 160);
  EXPECT_EQ(s.Height, 120);
  EXPECT_NEAR(s.Seconds, 2.0, 0.1);

  // The same moment of input and output: the output is the effect applied to the input, within the codec's loss.
  const QImage in = FrameAt(job.Input, 1.0, Dir.filePath("in.png"));
  const QImage out = FrameAt(job.Output, 1.0, Dir.filePath("out.png"));
  ASSERT_FALSE(in.isNull());
  ASSERT_FALSE(out.isNull());
  // The expected frame is worked out from the ffmpeg-decoded input, so both sides share the
  // input's decoding loss and only the re-encode remains.
  const QImage expected = ApplyHere(job, in);
  // Re-encoding this busy little clip costs about 6 levels on average; the
  // untouched input or a centre left unscaled are 45 to 65 away.
  const double loss = MeanDiff(out, expected);
  EXPECT_LT(loss, 10.0);
  // With a loss of 6, the output must be more than 24 away from the untouched input. A render that
  // skipped the effect fails here even though it is close to the input.
  EXPECT_GT(MeanDiff(out, in), 4 * loss);
}

// Test names become cpu_mp4 and gl_webm: index 0 is the MP4 case.
INSTANTIATE_TEST_SUITE_P(Formats, VideoRenderFormat,
                         ::testing::Values(TFormatCase{"out.mp4", "cpu", "video/x-h264", "audio/mpeg"},
                                           TFormatCase{"out.webm", "gl", "video/x-vp9", "audio/x-opus"}),
                         [](const auto& i) { return std::string(i.param.Device) + "_" + (i.index ? "webm" : "mp4"); });

TEST_F(VideoRender, RunsOnItsOwnOpenGLContextBesideTheWindowsOne) {
  // As in the viewer: a Qt context current on this thread with a device on it
  // keeps drawing while an export runs OpenGL on its own thread.
  QOpenGLContext context;
  QSurfaceFormat format;
  // A 3.3 core profile context, shared by the surface and the context.
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  context.setFormat(format);
  QOffscreenSurface surface;
  surface.setFormat(format);
  surface.create();
  if (!context.create() || !context.makeCurrent(&surface)) GTEST_SKIP() << "no OpenGL context here";
  // The device is built on the context just made current on this thread. A null device means no
  // OpenGL 3.3 and skips the test.
  ShaderDevice = CreateShaderDeviceGLHosted(64, 48);
  if (!ShaderDevice) GTEST_SKIP() << "no OpenGL 3.3 here";
  auto invert = CreateFilterByName("Invert");
  QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
  picture.fill(QColor(255, 0, 0));

  TvxRenderJob job = Job(Clips().WithSound, "out.mp4");
  job.Device = "gl";
  std::atomic<bool> cancel{false}, done{false};
  TvxRenderResult r;
  // The export runs OpenGL on its own thread while this thread keeps drawing on its own context.
  std::thread exporter([&] {
    r = RenderVideo(job, cancel);
    done = true;
  });
  int frames = 0, wrong = 0;
  // Drawing goes on until the export is done and at least one frame has been drawn here, so the
  // check counts even if the export ends at once.
  while (!done || frames == 0) {
    invert->SetValue("Input", EncodeObject(fxObject(&picture)));
    const QImage* out = DecodeObject(invert->GetValue("Output")).As<QImage>();
    // Inverting red (255, 0, 0) gives cyan (0, 255, 255). Each null output, or centre pixel of
    // another colour, counts as wrong.
    wrong += !out || out->pixel(32, 24) != qRgb(0, 255, 255);
    ++frames;
  }
  // Teardown order: the thread is joined first, then the filter goes before its device, and the
  // device goes before the context is released.
  exporter.join();
  invert.reset();
  ShaderDevice.reset();
  ForgetObject(&picture);
  context.doneCurrent();
  EXPECT_EQ(wrong, 0) << "of " << frames << " frames drawn here";
  ASSERT_TRUE(r.Ok) << qPrintable(r.Error);
  EXPECT_EQ(r.Device, "gl");
  EXPECT_EQ(r.Frames, 50);
}

TEST_F(VideoRender, AVideoWithoutSoundGivesAVideoWithoutSound) {
  const TvxRenderJob job = Job(Clips().Silent, "silent.mp4");
  const TvxRenderResult r = Render(job);
  ASSERT_TRUE(r.Ok) << qPrintable(r.Error);
  const TStreams s = Probe(job.Output);
  EXPECT_EQ(s.Video, "video/x-h264");
  EXPECT_TRUE(s.Audio.isEmpty());
  EXPECT_NEAR(s.Seconds, 2.0, 0.1);
}

TEST_F(VideoRender, OddSizesEncodeAndTurnedVideosComeOutUpright) {
  // H.264 takes even sizes only: MP4 grows by a repeated edge, WebM keeps the size.
  const QString odd = Dir.filePath("odd.mkv"), turned = Dir.filePath("turned.mp4");
  QString err;
  // The lossless source is cropped from 162x122 to the odd size 161x121.
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=162x122:rate=25:duration=1,format=rgb24,crop=161:121:0:0",
                         "-c:v", "ffv1", odd},
                        &err))
      << qPrintable(err);
  // Stored 160x120 with a tag saying to show it turned a quarter.
  ASSERT_TRUE(RunFfmpeg({"-i", Clips().Silent, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}, &err))
      << qPrintable(err);
  const struct {
    QString Input;
    const char* Output;
    int Width, Height;
  } cases[] = {{odd, "odd.mp4", 162, 122}, {odd, "odd.webm", 161, 121}, {turned, "turned-out.mp4", 120, 160}};
  for (const auto& c : cases) {
    const TvxRenderJob job = Job(c.Input, c.Output);
    const TvxRenderResult r = Render(job);
    ASSERT_TRUE(r.Ok) << c.Output << ": " << qPrintable(r.Error);
    const TStreams s = Probe(job.Output);
    EXPECT_EQ(s.Width, c.Width) << c.Output;
    EXPECT_EQ(s.Height, c.Height) << c.Output;
  }
}

TEST_F(VideoRender, CancelLeavesTheExistingFileAndNoTemporaryThenSuccessReplacesIt) {
  const TvxRenderJob job = Job(Clips().WithSound, "out.mp4");
  {
    QFile old(job.Output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
  }
  std::atomic<bool> cancel{false};
  int calls = 0;
  // The progress callback sets the cancel flag on its first call, from the effect thread.
  const TvxRenderResult cancelled = RenderVideo(job, cancel, [&](double) {
    ++calls;
    cancel = true;  // mid-way, from the effect thread
  });
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_FALSE(cancelled.Ok);
  EXPECT_TRUE(cancelled.Error.isEmpty()) << qPrintable(cancelled.Error);
  EXPECT_LT(cancelled.Frames, 50);
  EXPECT_LE(calls, 3);  // honoured at once
  // The older file stays untouched, with no temporary beside it.
  EXPECT_EQ(Left(), QStringList{"out.mp4"});
  QFile kept(job.Output);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "an older file");
  kept.close();

  // A fresh cancel flag: this render runs through and replaces the older file.
  const TvxRenderResult r = Render(job);
  ASSERT_TRUE(r.Ok) << qPrintable(r.Error);
  EXPECT_EQ(Probe(job.Output).Video, "video/x-h264");
  EXPECT_EQ(Left(), QStringList{"out.mp4"});
}

TEST_F(VideoRender, TheWindowsRendererReportsOnItsThreadAndCancels) {
  // Long enough that the cancel sent on the first progress report lands mid-way.
  const QString longClip = Dir.filePath("long.mp4");
  QString err;
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=60", "-c:v", "libx264",
                         "-preset", "ultrafast", longClip},
                        &err))
      << qPrintable(err);
  const TvxRenderJob job = Job(longClip, "out.webm");
  TvxVideoRenderer renderer;
  QSignalSpy finished(&renderer, &TvxVideoRenderer::Finished);
  bool offThread = false;
  QList<double> progress;
  // The lambda runs in the renderer's context, and calls Cancel on every progress report.
  // offThread records any report delivered outside the UI thread.
  QObject::connect(&renderer, &TvxVideoRenderer::Progress, &renderer, [&](double f) {
    offThread |= QThread::currentThread() != qApp->thread();
    progress << f;
    renderer.Cancel();
  });
  ASSERT_TRUE(renderer.Start(job));
  EXPECT_TRUE(renderer.Running());
  // A second Start is refused while one render is running.
  EXPECT_FALSE(renderer.Start(job));  // one at a time
  ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 60000));
  EXPECT_FALSE(renderer.Running());
  EXPECT_FALSE(offThread);
  EXPECT_FALSE(progress.isEmpty());
  // The first argument of Finished is read back as a TvxRenderResult through QVariant.
  const auto r = finished.at(0).at(0).value<TvxRenderResult>();
  EXPECT_TRUE(r.Cancelled) << qPrintable(r.Error);
  // The cancelled WebM leaves nothing beside the input clip.
  EXPECT_EQ(Left(), QStringList{"long.mp4"});
}

struct TFailCase {
  const char* Name;
  // Arrange may change the job and create things in the folder (a directory, a link or a copy)
  // before the render.
  std::function<void(TvxRenderJob&, const QString& Dir)> Arrange;
  const char* Expected;  // a part of the message
};

class VideoRenderFailure : public VideoRender, public ::testing::WithParamInterface<TFailCase> {};

TEST_P(VideoRenderFailure, LeavesNoFileAndNamesTheCause) {
  TvxRenderJob job = Job(Clips().WithSound, "out.mp4");
  GetParam().Arrange(job, Dir.path());
  // Taken after Arrange, so whatever Arrange made must still be there and the failed render must
  // add nothing.
  const QStringList before = Left();
  // The symlink check also counts a link as existing output.
  const bool existed = QFileInfo(job.Output).exists() || QFileInfo(job.Output).isSymLink();
  const TvxRenderResult r = Render(job);
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Cancelled);
  EXPECT_TRUE(r.Error.contains(GetParam().Expected)) << qPrintable(r.Error);
  EXPECT_EQ(Left(), before);
  // An output that didn't exist before must still not exist after the failure.
  if (!existed) {
    EXPECT_FALSE(QFile::exists(job.Output));
  }
}

// A free function, because the captureless lambdas in the cases below can't reach the fixture's
// members.
const TMediaFixtures& F() { return MediaFixtures(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoRenderFailure,
    ::testing::Values(
        TFailCase{"MissingInput", [](TvxRenderJob& j, const QString&) { j.Input = F().Missing; }, "cannot read"},
        TFailCase{"CorruptInput", [](TvxRenderJob& j, const QString&) { j.Input = F().CorruptMp4; }, "cannot read"},
        TFailCase{"NoVideoStream", [](TvxRenderJob& j, const QString&) { j.Input = F().AudioOnly; },
                  "has no video stream"},
        TFailCase{"NoDecoder", [](TvxRenderJob& j, const QString&) { j.Input = F().MissingCodec; }, "decode"},
        TFailCase{"FolderMissing",
                  [](TvxRenderJob& j, const QString& d) { j.Output = d + "/no-such-folder/out.mp4"; },
                  "cannot write to the folder"},
        TFailCase{"UnknownFormat", [](TvxRenderJob& j, const QString& d) { j.Output = d + "/out.avi"; },
                  "must end in .mp4 or .webm"},
        TFailCase{"UnknownFilter", [](TvxRenderJob& j, const QString&) { j.Filter = "NoSuchEffect"; },
                  "unknown filter"},
        TFailCase{"UnknownValue", [](TvxRenderJob& j, const QString&) { j.Values = {{"Nonsense", 1.0}}; },
                  "has no value 'Nonsense'"},
        TFailCase{"TransitionWithoutTarget", [](TvxRenderJob& j, const QString&) { j.Filter = "FadeTransition"; },
                  "needs a target picture"},
        TFailCase{"OutputIsAFolder",
                  [](TvxRenderJob& j, const QString& d) {
                    // A directory in place of the output file.
                    QDir(d).mkdir("out.mp4");
                    j.Output = d + "/out.mp4";
                  },
                  "not a regular file"},
        TFailCase{"OutputLinksToADevice",
                  [](TvxRenderJob& j, const QString& d) {
                    // The output path is a link to a device rather than to a regular file.
                    QFile::link("/dev/null", d + "/null.mp4");
                    j.Output = d + "/null.mp4";
                  },
                  "link to something that is not a regular file"},
        TFailCase{"OutputIsTheInput",
                  [](TvxRenderJob& j, const QString& d) {
                    // The input is copied to the output's own path, so both name the same file.
                    QFile::copy(Clips().WithSound, d + "/out.mp4");
                    j.Input = d + "/out.mp4";
                  },
                  "is the input itself"}),
    [](const auto& i) { return std::string(i.param.Name); });

TEST_F(VideoRender, AFullDiskIsNamedAndLeavesNothing) {
  const QString small = Dir.filePath("small");
  ASSERT_TRUE(QDir().mkdir(small));
  // A 16 KiB tmpfs, too small for the output. Mounting needs privileges, and the test skips
  // without them.
  if (mount("tmpfs", EncodeFileName(small).constData(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  const TvxRenderResult r = Render(Job(Clips().WithSound, "small/out.mp4"));
  // Emptiness is checked before unmounting, while the small file system is still what the folder
  // shows.
  const bool empty = QDir(small).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  // MNT_DETACH unmounts lazily, so the file system goes away even if something still holds it
  // open.
  umount2(EncodeFileName(small).constData(), MNT_DETACH);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Error.contains("the disk is full")) << qPrintable(r.Error);
  EXPECT_TRUE(empty);
}

TEST_F(VideoRender, AReadOnlyFolderIsReportedAndLeftAlone) {
  // Permissions don't stop root, so the write failure can't happen.
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  const QString folder = Dir.filePath("locked");
  ASSERT_TRUE(QDir().mkdir(folder));
  // Read and enter only: no file can be created in the folder.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  TvxRenderJob job = Job(Clips().WithSound, "locked/out.mp4");
  const TvxRenderResult r = Render(job);
  // Write permission is given back so the scratch folder can be removed afterwards.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Error.contains("cannot write to the folder")) << qPrintable(r.Error);
  EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

}  // namespace
