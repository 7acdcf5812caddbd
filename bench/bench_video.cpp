// Video through an effect, as the viewer plays it: a 1280 x 720, 30 fps video
// runs on each engine; every frame the UI thread takes is copied out and run
// through a filter. Prints frames per second and the frames that never made
// it through (dropped by the engine or never decoded in time).
//
//   bench_video [--device gl|cpu] [--seconds N]
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/vx_video_external.h"
#include "platform/media/vx_video_internal.h"
#include "support/fx_test_support.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30;

struct TRun {
  int Frames = 0;         // frames that went through the filter
  qint64 Replaced = 0;    // frames the engine had to drop for a newer one
  double Seconds = 0;     // first frame to end of stream
  bool Ended = false;
  QString Error;
};

bool MakeVideo(const QString& Path, int Seconds) {
  QProcess p;
  p.start("ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     QString("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(kWidth).arg(kHeight).arg(kFps).arg(Seconds),
                     "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", Path});
  return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TRun Play(TvxVideoEngine& Engine, const QString& File, TfxFilter* Filter, int Seconds) {
  TRun run;
  TfxTestBitmap frame(kWidth, kHeight);
  QElapsedTimer clock;
  QObject ctx;
  QObject::connect(&Engine, &TvxVideoEngine::NewFrame, &ctx, [&] {
    const TvxVideoSample s = Engine.TakeSample();
    if (s.IsNull()) return;
    if (frame.W != s.Width() || frame.H != s.Height()) frame = TfxTestBitmap(s.Width(), s.Height());
    s.CopyTo(TvxPixelRows{reinterpret_cast<uchar*>(frame.Px.data()), frame.W, frame.H, qsizetype(frame.W) * 4});
    if (Filter) {
      Filter->SetValue("Input", EncodeObject(fxObject(&frame)));
      (void)Filter->GetValue("Output");
    }
    if (run.Frames++ == 0) clock.start();
  });
  QObject::connect(&Engine, &TvxVideoEngine::EndOfStream, &ctx, [&] { run.Ended = true; });
  QObject::connect(&Engine, &TvxVideoEngine::ErrorOccurred, &ctx, [&](const QString& e) { run.Error = e; });
  if (!Engine.Connect(File)) {
    run.Error = "cannot open the video";
    return run;
  }
  Engine.Run();
  QElapsedTimer limit;
  limit.start();
  while (!run.Ended && run.Error.isEmpty() && limit.elapsed() < (Seconds + 20) * 1000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  run.Seconds = clock.isValid() ? clock.nsecsElapsed() / 1e9 : 0;
  run.Replaced = Engine.FramesReplaced();
  Engine.Disconnect();
  ForgetObject(&frame);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<std::string> devices = {"gl", "cpu"};
  int seconds = 6;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--device") devices = {argv[i + 1]};
    else if (opt == "--seconds") seconds = std::max(2, std::atoi(argv[i + 1]));
  }
  QTemporaryDir dir;
  const QString video = dir.path() + "/bench-720p30.mp4";
  if (!dir.isValid() || !MakeVideo(video, seconds)) {
    std::fprintf(stderr, "bench_video: could not make the test video with ffmpeg\n");
    return 1;
  }
  EnsureCatalogue();
  const int expected = seconds * kFps;
  std::printf("%dx%d, %d fps, %d s (%d frames); filter run on every frame at the frame's size\n\n", kWidth,
              kHeight, kFps, seconds, expected);
  std::printf("%-8s %-6s %-14s %8s %8s %9s\n", "engine", "device", "filter", "fps", "dropped", "replaced");
  for (const std::string& device : devices) {
    if (!UseDevice(device)) {
      std::printf("(no %s device here, skipped)\n", device.c_str());
      continue;
    }
    for (const char* name : {"", "SmoothMagnify", "GaussianBlur"}) {
      std::unique_ptr<TfxFilter> filter;
      if (*name) {
        if (!FindFilterClass(name)) {
          std::printf("%-8s %-6s %-14s (not registered, skipped)\n", "", device.c_str(), name);
          continue;
        }
        filter = CreateFilterByName(name);
      }
      for (const char* engineName : {"Interno", "Externo"}) {
        std::unique_ptr<TvxVideoEngine> engine;
        if (std::string(engineName) == "Interno")
          engine = std::make_unique<TvxInternalVideoEngine>();
        else
          engine = std::make_unique<TvxExternalVideoEngine>();
        const TRun r = Play(*engine, video, filter.get(), seconds);
        if (!r.Error.isEmpty()) {
          std::printf("%-8s %-6s %-14s error: %s\n", engineName, device.c_str(), *name ? name : "(none)",
                      qPrintable(r.Error));
          continue;
        }
        const double fps = r.Seconds > 0 ? (r.Frames - 1) / r.Seconds : 0;
        std::printf("%-8s %-6s %-14s %8.1f %8d %9lld\n", engineName, device.c_str(), *name ? name : "(none)", fps,
                    std::max(0, expected - r.Frames), static_cast<long long>(r.Replaced));
        std::fflush(stdout);
      }
    }
  }
  ShaderDevice.reset();
  return 0;
}
