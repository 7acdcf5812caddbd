// Video through an effect, as the viewer plays it: a 1280 x 720, 30 fps video
// runs on each engine; every frame the UI thread takes is converted straight
// into the filter's input and run through the filter, either at the frame's
// size or, as the scene does, at the layer's 531 x 291 (the frame scaled down
// first). On the OpenGL device the result stays on the GPU, as the scene
// draws it; `--result read` reads it back each frame instead. Prints frames
// per second and the frames that never made it through (dropped by the
// engine or never decoded in time).
//
//   bench_video [--device gl|cpu] [--size frame|layer] [--seconds N] [--result kept|read]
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
#include "shader/fx_shader_gl.h"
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

// Runs the filter; on an OpenGL device with `kept` its result stays there,
// taken over in place of the texture `texture` held so far.
void RunFilter(TfxFilter& Filter, bool Kept, unsigned& Texture, int& TextureW, int& TextureH) {
  auto* shader = dynamic_cast<TfxShaderFilter*>(&Filter);
  auto* gl = dynamic_cast<TfxShaderDeviceGL*>(ShaderDevice.get());
  if (!Kept || !shader || !gl) {
    (void)Filter.GetValue("Output");
    return;
  }
  shader->SetNoCopyForOutput(true);
  (void)Filter.GetValue("Output");
  shader->SetNoCopyForOutput(false);
  if (const unsigned taken = gl->TakeKeptTexture(Texture, TextureW, TextureH)) {
    Texture = taken;
    TextureW = gl->Width();
    TextureH = gl->Height();
  }
}

TRun Play(TvxVideoEngine& Engine, const QString& File, TfxFilter* Filter, bool Layer, bool Kept,
          int Seconds) {
  TRun run;
  QImage frame;
  TfxTestBitmap input;
  unsigned texture = 0;
  int textureW = 0, textureH = 0;
  QElapsedTimer clock;
  QObject ctx;
  QObject::connect(&Engine, &TvxVideoEngine::NewFrame, &ctx, [&] {
    const TvxVideoSample s = Engine.TakeSample();
    if (s.IsNull()) return;
    if (!Filter) {
      if (!s.CopyTo(frame)) return;
    } else if (Layer) {
      if (!s.CopyTo(frame)) return;
      const QImage in = frame.scaled(kLayerWidth, kLayerHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      if (input.W != in.width() || input.H != in.height()) input = TfxTestBitmap(in.width(), in.height());
      for (int y = 0; y < in.height(); ++y)
        std::memcpy(&input.Px[size_t(y) * size_t(input.W)], in.constScanLine(y), size_t(input.W) * 4);
    } else {
      // Converted once, straight into the input rows.
      if (input.W != s.Width() || input.H != s.Height()) input = TfxTestBitmap(s.Width(), s.Height());
      if (!s.CopyTo(TvxPixelRows{reinterpret_cast<uchar*>(input.Px.data()), input.W, input.H,
                                 qsizetype(input.W) * 4}))
        return;
    }
    if (Filter) {
      Filter->SetValue("Input", EncodeObject(fxObject(&input)));
      RunFilter(*Filter, Kept, texture, textureW, textureH);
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
  if (auto* gl = dynamic_cast<TfxShaderDeviceGL*>(ShaderDevice.get())) gl->ReleaseTexture(texture);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<std::string> devices = {"gl", "cpu"};
  std::vector<std::string> sizes = {"frame", "layer"};
  int seconds = 6;
  bool kept = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--device") devices = {argv[i + 1]};
    else if (opt == "--size") sizes = {argv[i + 1]};
    else if (opt == "--seconds") seconds = std::max(2, std::atoi(argv[i + 1]));
    else if (opt == "--result") kept = std::string(argv[i + 1]) != "read";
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
              "or at the layer's %dx%d; OpenGL results %s\n\n",
              kWidth, kHeight, kFps, seconds, expected, kLayerWidth, kLayerHeight,
              kept ? "stay on the GPU" : "are read back");
  std::printf("%-8s %-6s %-6s %-14s %8s %8s %9s\n", "engine", "device", "size", "filter", "fps", "dropped", "replaced");
  auto report = [&](const char* engineName, const char* device, const char* size, const char* filterName,
                    TfxFilter* filter) {
    std::unique_ptr<TvxVideoEngine> engine;
    if (std::string(engineName) == "Interno")
      engine = std::make_unique<TvxInternalVideoEngine>();
    else
      engine = std::make_unique<TvxExternalVideoEngine>();
    const TRun r = Play(*engine, video, filter, std::string(size) == "layer", kept, seconds);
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
