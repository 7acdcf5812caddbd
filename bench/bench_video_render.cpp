// Exporting a video through an effect: a generated 1280 x 720, 30 fps clip
// with sound is rendered through SmoothMagnify into MP4 and WebM on each
// device, several times; prints the median frames per second and the ratio to
// real time (above 1: faster than the video plays). Next to it, the same clip
// transcoded by ffmpeg with no effect at similar settings: the floor that
// decoding and encoding alone cost on this machine.
// The machine is shared, so wall time depends on what else runs; the CPU time
// spent per frame does not, and "cpu-bound" is the ratio to real time these
// cores would give with nothing else running (cores x duration / CPU time).
//
//   bench_video_render [--device gl|cpu|auto] [--format mp4|webm] [--seconds N] [--repeat N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <thread>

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

// CPU seconds used so far by this process and its finished children.
double CpuSeconds() {
  auto sum = [](int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  return sum(RUSAGE_SELF) + sum(RUSAGE_CHILDREN);
}

struct TRun {
  double Wall = 0, Cpu = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void PrintRow(const char* What, const std::string& Device, const QString& Format, const std::vector<TRun>& Runs,
              int Seconds) {
  std::vector<double> wall, cpu;
  for (const TRun& r : Runs) {
    wall.push_back(r.Wall);
    cpu.push_back(r.Cpu);
  }
  const double s = Median(wall), c = Median(cpu);
  const double frames = Seconds * kFps;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("%-14s %-8s %-5s %7.1f %9.2f %9.1f %10.2f\n", What, Device.c_str(), qPrintable(Format),
              s > 0 ? frames / s : 0.0, s > 0 ? Seconds / s : 0.0, c * 1000 / frames,
              c > 0 ? cores * Seconds / c : 0.0);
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
  std::printf("%-14s %-8s %-5s %7s %9s %9s %10s\n", "what", "device", "fmt", "fps", "realtime", "cpu ms/f",
              "cpu-bound");
  for (const QString& format : formats) {
    std::vector<TRun> peer;
    const QStringList codecs = format == "mp4"
                                   ? QStringList{"-c:v", "libx264", "-preset", "superfast", "-crf", "21", "-c:a", "aac"}
                                   : QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                                                 "-row-mt", "1", "-c:a", "libopus"};
    for (int r = 0; r < repeat; ++r) {
      QElapsedTimer t;
      t.start();
      const double cpu0 = CpuSeconds();
      if (Ffmpeg(QStringList{"-i", input} + codecs + QStringList{dir.path() + "/peer." + format}))
        peer.push_back({t.nsecsElapsed() / 1e9, CpuSeconds() - cpu0});
    }
    PrintRow("ffmpeg, no fx", "-", format, peer, seconds);
    for (const std::string& device : devices) {
      std::vector<TRun> runs;
      std::string used = device;
      for (int r = 0; r < repeat; ++r) {
        TvxRenderJob job;
        job.Input = input;
        job.Output = dir.path() + "/out." + format;
        job.Filter = "SmoothMagnify";
        job.Device = device == "auto" ? QString() : QString::fromStdString(device);
        std::atomic<bool> cancel{false};
        const double cpu0 = CpuSeconds();
        const TvxRenderResult result = RenderVideo(job, cancel);
        const double cpu = CpuSeconds() - cpu0;
        if (!result.Ok) {
          std::printf("%-14s %-8s %-5s error: %s\n", "render", device.c_str(), qPrintable(format),
                      qPrintable(result.Error));
          break;
        }
        if (device == "auto") used = "auto:" + result.Device.toStdString();
        runs.push_back({result.Seconds, cpu});
      }
      if (!runs.empty()) PrintRow("render", used, format, runs, seconds);
    }
  }
  UnregisterQtAdapters();
  DestroyFilterRegistry();
  DestroyAdapterRegistry();
  return 0;
}
