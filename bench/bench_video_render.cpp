// Exporting a video through an effect: a generated 1280 x 720, 30 fps clip
// with sound is rendered through SmoothMagnify into MP4 and WebM on each
// device, several times; prints the median frames per second and the ratio to
// real time (above 1: faster than the video plays). Next to it, the same clip
// transcoded by ffmpeg with no effect at similar settings: the floor that
// decoding and encoding alone cost on this machine.
//
//   bench_video_render [--device gl|cpu|auto] [--format mp4|webm] [--seconds N] [--repeat N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/fx_adapter_qt.h"
#include "effects/fx_catalogue.h"
#include "platform/media/vx_video_render.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30;

bool Ffmpeg(const QStringList& Args) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + Args);
  return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool MakeVideo(const QString& Path, int Seconds) {
  return Ffmpeg({"-f", "lavfi", "-i",
                 QString("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(kWidth).arg(kHeight).arg(kFps).arg(Seconds),
                 "-f", "lavfi", "-i", QString("sine=frequency=440:duration=%1").arg(Seconds), "-c:v", "libx264",
                 "-preset", "fast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", Path});
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void PrintRow(const char* What, const std::string& Device, const QString& Format, const std::vector<double>& Secs,
              int Seconds) {
  const double s = Median(Secs);
  std::printf("%-14s %-6s %-5s %8.1f %8.2f %9.2f\n", What, Device.c_str(), qPrintable(Format),
              s > 0 ? Seconds * kFps / s : 0.0, s, s > 0 ? Seconds / s : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::string> devices = {"gl", "cpu", "auto"};
  QStringList formats = {"mp4", "webm"};
  int seconds = 10, repeat = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--device") devices = {argv[i + 1]};
    else if (opt == "--format") formats = {argv[i + 1]};
    else if (opt == "--seconds") seconds = std::max(2, std::atoi(argv[i + 1]));
    else if (opt == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
  }
  QTemporaryDir dir;
  const QString input = dir.path() + "/bench-720p30.mp4";
  if (!dir.isValid() || !MakeVideo(input, seconds)) {
    std::fprintf(stderr, "bench_video_render: could not make the test video with ffmpeg\n");
    return 1;
  }
  RegisterQtAdapters();
  RegisterCatalogue();
  std::printf("%dx%d, %d fps, %d s with sound, SmoothMagnify; median of %d runs\n\n", kWidth, kHeight, kFps,
              seconds, repeat);
  std::printf("%-14s %-6s %-5s %8s %8s %9s\n", "what", "device", "fmt", "fps", "seconds", "realtime");
  for (const QString& format : formats) {
    std::vector<double> peer;
    const QStringList codecs = format == "mp4"
                                   ? QStringList{"-c:v", "libx264", "-preset", "superfast", "-crf", "21", "-c:a", "aac"}
                                   : QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                                                 "-row-mt", "1", "-c:a", "libopus"};
    for (int r = 0; r < repeat; ++r) {
      QElapsedTimer t;
      t.start();
      if (Ffmpeg(QStringList{"-i", input} + codecs + QStringList{dir.path() + "/peer." + format}))
        peer.push_back(t.nsecsElapsed() / 1e9);
    }
    PrintRow("ffmpeg, no fx", "-", format, peer, seconds);
    for (const std::string& device : devices) {
      std::vector<double> secs;
      std::string used = device;
      for (int r = 0; r < repeat; ++r) {
        TvxRenderJob job;
        job.Input = input;
        job.Output = dir.path() + "/out." + format;
        job.Filter = "SmoothMagnify";
        job.Device = device == "auto" ? QString() : QString::fromStdString(device);
        std::atomic<bool> cancel{false};
        const TvxRenderResult result = RenderVideo(job, cancel);
        if (!result.Ok) {
          std::printf("%-14s %-6s %-5s error: %s\n", "render", device.c_str(), qPrintable(format),
                      qPrintable(result.Error));
          break;
        }
        if (device == "auto") used = "auto:" + result.Device.toStdString();
        secs.push_back(result.Seconds);
      }
      if (!secs.empty()) PrintRow("render", used, format, secs, seconds);
    }
  }
  UnregisterQtAdapters();
  DestroyFilterRegistry();
  DestroyAdapterRegistry();
  return 0;
}
