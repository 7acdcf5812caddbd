// Renders a video file through one effect into a new video file: every frame
// is decoded, run through the filter at the frame's own size and encoded; the
// audio is decoded and encoded again; timestamps are kept. The output's
// extension picks the format: .mp4 is H.264 + AAC, .webm is VP9 + Opus. A
// video tagged to be shown turned is rendered upright; an odd frame size
// gains a repeated edge in MP4 (H.264 takes even sizes only). Where the
// effect leaves pixels transparent the video shows black.
//
// The output is written to a temporary file in the same folder and renamed
// over the chosen name only when the whole video went through, so a failed or
// cancelled render leaves nothing under that name (and an existing file there
// is replaced only on success). A name that is a device, a folder or a link to
// anything but a regular file is refused.
//
// Threads:
// - RenderVideo blocks the thread that calls it until the render ends. Any
//   thread may call it, the filter catalogue and the Qt picture adapters
//   registered beforehand (RegisterQtAdapters, RegisterCatalogue).
// - The effect runs on a thread RenderVideo starts for it, which makes and
//   owns a shader device of its own (an OpenGL context is current on one
//   thread only), so the caller's device, e.g. the viewer's, is never touched.
// - Progress is called on that effect thread; Cancel may be set from any thread
//   and is honoured within a fraction of a second.
// - TvxVideoRenderer runs RenderVideo on a worker thread and reports on the
//   thread it lives on (the user-interface thread).
//
// Example (the command line):
//   TvxRenderJob job;
//   job.Input = "in.mp4";
//   job.Output = "out.mp4";
//   job.Filter = "SmoothMagnify";
//   job.Values = {{"Magnification", 2.0}};
//   std::atomic<bool> cancel{false};
//   const TvxRenderResult r = RenderVideo(job, cancel, [](double f) { ... });
//   if (!r.Ok) report r.Error;
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/fx_core.h"

struct TvxRenderJob {
  QString Input;   // the video to read
  QString Output;  // the file to make: .mp4 or .webm
  QString Filter;  // a registered filter's name
  // Values set on the filter in this order, by name, as TfxFilter::SetValue
  // takes them (floats as numbers, points as EncodePoint, colours as numbers).
  std::vector<std::pair<std::string, TfxVariant>> Values;
  QImage Target;     // the picture a transition goes to; required by transitions
  QSize PointsSize;  // points above are pixels of a picture this size (the viewer's
                     // layer) and are scaled to each frame; empty: the frame's pixels
  QString Device;    // "gl", "cpu", or empty for the one measured faster here
};

struct TvxRenderResult {
  bool Ok = false;
  bool Cancelled = false;
  QString Error;       // plain English naming the cause; empty on success and cancel
  qint64 Frames = 0;   // frames that went through the effect
  QString Device;      // the device the effect ran on
  double Seconds = 0;  // wall time of the whole render
};

// Fraction of the input's duration rendered so far, 0..1; not called for an
// input whose duration is unknown.
using TvxRenderProgress = std::function<void(double Fraction)>;

TvxRenderResult RenderVideo(const TvxRenderJob& Job, const std::atomic<bool>& Cancel,
                            const TvxRenderProgress& Progress = {});

// The output formats: true when FileName ends in .mp4 or .webm (any case).
bool IsVideoRenderOutput(const QString& FileName);

// One render at a time on a worker thread, for a window: Start, then Progress
// now and then and one Finished; Cancel ends it early (Finished reports
// Cancelled). Destroying the renderer cancels and waits for the worker.
class TvxVideoRenderer : public QObject {
  Q_OBJECT
 public:
  explicit TvxVideoRenderer(QObject* Parent = nullptr) : QObject(Parent) {}
  ~TvxVideoRenderer() override;

  // False (and nothing starts) while a render is running.
  bool Start(const TvxRenderJob& Job);
  void Cancel() { FCancel = true; }
  bool Running() const { return FRunning; }

 signals:
  void Progress(double Fraction);  // at most once per percent
  void Finished(const TvxRenderResult& Result);

 private:
  void Join();

  std::thread FWorker;
  std::atomic<bool> FCancel{false};
  bool FRunning = false;
};
