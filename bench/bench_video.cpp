// Video through an effect, as the viewer plays it: a 1280 x 720, 30 fps video
// runs on each engine; every frame the UI thread takes is copied out and run
// through a filter, either at the frame's size or, as the scene does, at the
// layer's 531 x 291 (the frame scaled down first). Prints frames per second
// and the frames that never made it through (dropped by the engine or never
// decoded in time).
//
//   bench_video [--device gl|cpu] [--size frame|layer] [--seconds N]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/vx_video_external.h"
#include "platform/media/vx_video_internal.h"
#include "support/fx_test_support.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30;
constexpr int kLayerWidth = 531, kLayerHeight = 291;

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

TRun Play(TvxVideoEngine& Engine, const QString& File, TfxFilter* Filter, bool Layer, int Seconds) {
  TRun run;
  QImage frame;
  TfxTestBitmap input;
  QElapsedTimer clock;
  QObject ctx;
  QObject::connect(&Engine, &TvxVideoEngine::NewFrame, &ctx, [&] {
    const TvxVideoSample s = Engine.TakeSample();
    if (s.IsNull() || !s.CopyTo(frame)) return;
    if (Filter) {
      const QImage in = Layer ? frame.scaled(kLayerWidth, kLayerHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              : frame;
      if (input.W != in.width() || input.H != in.height()) input = TfxTestBitmap(in.width(), in.height());
      for (int y = 0; y < in.height(); ++y)
        std::memcpy(&input.Px[size_t(y) * size_t(input.W)], in.constScanLine(y), size_t(input.W) * 4);
      Filter->SetValue("Input", EncodeObject(fxObject(&input)));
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
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<std::string> devices = {"gl", "cpu"};
  std::vector<std::string> sizes = {"frame", "layer"};
  int seconds = 6;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--device") devices = {argv[i + 1]};
    else if (opt == "--size") sizes = {argv[i + 1]};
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
  std::printf("%dx%d, %d fps, %d s (%d frames); the filter runs on every frame taken, at the frame's size\n"
              "or at the layer's %dx%d\n\n",
              kWidth, kHeight, kFps, seconds, expected, kLayerWidth, kLayerHeight);
  std::printf("%-8s %-6s %-6s %-14s %8s %8s %9s\n", "engine", "device", "size", "filter", "fps", "dropped", "replaced");
  auto report = [&](const char* engineName, const char* device, const char* size, const char* filterName,
                    TfxFilter* filter) {
    std::unique_ptr<TvxVideoEngine> engine;
    if (std::string(engineName) == "Interno")
      engine = std::make_unique<TvxInternalVideoEngine>();
    else
      engine = std::make_unique<TvxExternalVideoEngine>();
    const TRun r = Play(*engine, video, filter, std::string(size) == "layer", seconds);
    if (!r.Error.isEmpty()) {
      std::printf("%-8s %-6s %-6s %-14s error: %s\n", engineName, device, size, filterName, qPrintable(r.Error));
      return;
    }
    const double fps = r.Seconds > 0 ? (r.Frames - 1) / r.Seconds : 0;
    std::printf("%-8s %-6s %-6s %-14s %8.1f %8d %9lld\n", engineName, device, size, filterName, fps,
                std::max(0, expected - r.Frames), static_cast<long long>(r.Replaced));
    std::fflush(stdout);
  };
  // Playback alone, the copy into the picture included: the floor.
  for (const char* engineName : {"Interno", "Externo"}) report(engineName, "-", "frame", "(none)", nullptr);
  for (const std::string& device : devices) {
    if (!UseDevice(device)) {
      std::printf("(no %s device here, skipped)\n", device.c_str());
      continue;
    }
    for (const char* name : {"SmoothMagnify", "GaussianBlur"}) {
      if (!FindFilterClass(name)) {
        std::printf("%-8s %-6s %-6s %-14s (not registered, skipped)\n", "", device.c_str(), "", name);
        continue;
      }
      const std::unique_ptr<TfxFilter> filter = CreateFilterByName(name);
      for (const std::string& size : sizes)
        for (const char* engineName : {"Interno", "Externo"})
          report(engineName, device.c_str(), size.c_str(), name, filter.get());
    }
  }
  ShaderDevice.reset();
  return 0;
}
