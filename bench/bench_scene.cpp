// The scene under a stream of pointer moves, as the viewer drives it: each
// move writes an effect property, which re-runs the filter over the layer
// and draws a frame at the design size 1366 x 686. Reports frames per second
// and the latency from the move to the frame being drawn and composed, and the
// CPU time the process spends per frame (a figure that holds on a busy machine).
//   bench_scene [--moves N] [--device gl|cpu|all]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "effects/fx_catalogue.h"
#include "platform/scene/dx_shader_host.h"
#include "platform/scene/dx_stage.h"
#include "scene_bindings/dx_vgimagefx.h"
#include "scene/vx_sample_picture.h"

namespace {
struct TRun {
  int Frames = 0;
  double Seconds = 0;
  std::vector<double> LatencyMs;
  std::vector<double> DrawnMs;  // move -> frame drawn, before Qt composes the window
  double CpuSeconds = 0;        // all threads of this process (rasteriser included)
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}


// Moves the pointer over the scene `moves` times, one move per drawn frame.
TRun Replay(TdxScene& scene, int moves) {
  TRun run;
  QElapsedTimer clock, sent;
  QEventLoop loop;
  int i = 0;
  std::function<void()> next = [&] {
    if (i >= moves) {
      loop.quit();
      return;
    }
    // A sweep back and forth across the picture.
    const double t = double(i++) / 40.0;
    const QPointF at(683 + 300 * std::sin(t), 343 + 120 * std::cos(t * 1.3));
    sent.restart();
    QMouseEvent e(QEvent::MouseMove, at, scene.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&scene, &e);
  };
  auto drawn = QObject::connect(&scene, &TdxScene::FrameDrawn, &loop, [&] {
    if (i > 0) run.DrawnMs.push_back(double(sent.nsecsElapsed()) / 1e6);
  });
  auto conn = QObject::connect(&scene, &TdxScene::FrameShown, &loop, [&] {
    if (i == 0) return;
    run.LatencyMs.push_back(double(sent.nsecsElapsed()) / 1e6);
    ++run.Frames;
    QTimer::singleShot(0, &loop, next);
  });
  QTimer::singleShot(0, &loop, next);
  clock.start();
  const double cpu0 = CpuSeconds();
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // never hang
  loop.exec();
  run.Seconds = double(clock.nsecsElapsed()) / 1e9;
  run.CpuSeconds = CpuSeconds() - cpu0;
  QObject::disconnect(conn);
  QObject::disconnect(drawn);
  return run;
}

void Report(const char* name, const char* device, const TRun& r) {
  std::vector<double> l = r.LatencyMs;
  std::sort(l.begin(), l.end());
  auto pct = [&](double q) { return l.empty() ? 0.0 : l[std::min(l.size() - 1, size_t(q * double(l.size())))]; };
  double mean = 0;
  for (double v : l) mean += v;
  mean = l.empty() ? 0 : mean / double(l.size());
  std::vector<double> d = r.DrawnMs;
  std::sort(d.begin(), d.end());
  const double drawn = d.empty() ? 0 : d[d.size() / 2];
  std::printf(
      "%-14s %-4s frames %4d  fps %6.1f  latency ms mean %6.2f  p50 %6.2f  p95 %6.2f"
      "  (drawn p50 %6.2f)  cpu ms/frame %6.2f\n",
      name, device, r.Frames, r.Seconds > 0 ? r.Frames / r.Seconds : 0.0, mean, pct(0.5),
      pct(0.95), drawn, r.Frames ? r.CpuSeconds * 1000 / r.Frames : 0.0);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  PrepareSceneApplication();
  QApplication app(argc, argv);
  int moves = 300;
  QString devices = "all";
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--moves") moves = std::max(1, args[i + 1].toInt());
    if (args[i] == "--device") devices = args[i + 1];
  }
  RegisterCatalogue();
  RegisterImageFXEffects();
  std::mt19937 random(1);

  for (const char* device : {"gl", "cpu"}) {
    if (devices != "all" && devices != device) continue;
    if (CreateSceneShaderDevice(512, 512, device) != device) {
      std::printf("%s device: not available here, skipped\n", device);
      continue;
    }
    TdxScene scene;
    scene.resize(1366, 686);
    TdxStage stage = BuildStage(&scene);
    stage.imgView->Bitmap().Assign(SamplePicture());
    scene.show();
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    // No effect: the cost of the scene itself.
    stage.Root1->OnMouseMove = [&](QObject*, TvxShiftState, float, float, const TdxVector&,
                                   const TdxVector&) { stage.Camera1->Position().SetX(0); };
    Report("none", device, Replay(scene, moves));

    if (FindFilterClass("SmoothMagnify")) {
      TvxSmoothMagnifyEffect fx(stage.imgView);
      stage.Root1->OnMouseMove = [&](QObject*, TvxShiftState, float x, float y, const TdxVector&,
                                     const TdxVector&) { fx.SetCenter({x - 400, y - 150}); };
      Report("SmoothMagnify", device, Replay(scene, moves));
    } else {
      std::printf("SmoothMagnify: no such filter registered, skipped\n");
    }
    if (FindFilterClass("GaussianBlur")) {
      TvxGaussianBlurEffect fx(stage.imgView);
      stage.Root1->OnMouseMove = [&](QObject*, TvxShiftState, float, float, const TdxVector&,
                                     const TdxVector&) {
        fx.SetBlurAmount(float(std::uniform_int_distribution<int>(0, 9)(random)));
      };
      Report("GaussianBlur", device, Replay(scene, moves));
    } else {
      std::printf("GaussianBlur: no such filter registered, skipped\n");
    }
  }
  DestroySceneShaderDevice();
  return 0;
}
