/*
 * Runs one filter over every frame of a video. Options that only shape picture files are refused,
 * and the effect and its texts come from -e or from the positional name. A probe filter resolves
 * those texts at the size of the video's first frame, so percentages refer to the frame. The
 * resolved values, an optional target picture and the input and output names go into a render job.
 * SIGINT and SIGTERM set a flag while the render runs, and progress is drawn on stderr only when
 * stderr is a terminal.
 */
#include "tools/fx_cli_video.h"

#include <QTextStream>

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/media/vx_thumbnailer.h"
#include "platform/media/vx_video_render.h"
#include "tools/fx_cli.h"
#include "tools/fx_cli_pictures.h"
#include "tools/fx_cli_values.h"

namespace {

// Options that shape a picture file; a video render has its own encoders.
const char* const kPictureOnly[] = {"size", "format", "quality", "profile", "output-dir", "jobs", "partial"};

void Warn(const QString& text) { QTextStream(stderr) << "pixomir-fx: " << text << "\n"; }

// Set by OnInterrupt and handed to RenderVideo; a cancelled result is reported as an interruption.
std::atomic<bool> gInterrupted{false};
extern "C" void OnInterrupt(int) { gInterrupted = true; }

void RefusePictureOptions(const TArgs& a) {
  for (const char* option : kPictureOnly)
    if (a.Given.contains(option))
      throw ECliError(QString("--%1 does not apply to a video output").arg(option), 2);
  if (a.Effects.size() > 1) throw ECliError("a video goes through one effect; give a single -e or NAME", 2);
}

TEffectStep VideoStep(const TArgs& a, QStringList& rest) {
  // Without -e, the next positional is the filter name and the --set texts are its values. It is
  // taken out of rest, so only the input and the output should remain.
  if (a.Effects.isEmpty()) return TEffectStep{rest.takeFirst(), a.Sets};
  if (!a.Sets.isEmpty()) throw ECliError("--set goes with a single NAME; give a chain's values as -e NAME:VALUE=X", 2);
  return ParseEffectStep(a.Effects.first());
}

// The values in force once the texts are set on a filter at the frame's size,
// so percentages and clamping mean what they mean for a picture.
std::vector<std::pair<std::string, TfxVariant>> FrameValues(const TEffectStep& step, QSize frame,
                                                            const QString& target) {
  // A throwaway filter checks the name and the target rule, then resolves the texts exactly as for
  // a picture. Bitmap values are left out because the job carries the target itself.
  std::unique_ptr<TfxFilter> probe = CreateFilterByName(step.Name.toStdString());
  if (!probe) throw ECliError("unknown filter '" + Shorten(step.Name) + "'");
  if (TakesTarget(*probe) && target.isEmpty())
    throw ECliError(QString::fromStdString(probe->Name()) + " needs a second picture: give --target IMAGE", 2);
  if (!TakesTarget(*probe) && !target.isEmpty())
    throw ECliError("--target does not apply: no filter here takes a second picture", 2);
  for (const QString& warning : ApplySets(*probe, step.Sets, frame)) Warn(warning);
  std::vector<std::pair<std::string, TfxVariant>> values;
  for (const TfxValueRec& v : probe->Values())
    if (v.ValueType != feValueBitmap) values.emplace_back(v.Name, probe->GetValue(v.Name));
  return values;
}

class TInterruptGuard {
 public:
  TInterruptGuard() {
    // The previous handlers are saved so that the destructor puts them back when the render scope
    // ends, whether by return or by throw.
    FOldInt = std::signal(SIGINT, OnInterrupt);
    FOldTerm = std::signal(SIGTERM, OnInterrupt);
  }
  ~TInterruptGuard() {
    std::signal(SIGINT, FOldInt);
    std::signal(SIGTERM, FOldTerm);
  }

 private:
  void (*FOldInt)(int);
  void (*FOldTerm)(int);
};

}  // namespace

bool AppliesToVideo(const TArgs& a) {
  const QStringList& p = a.Positional;
  // Needs at least three positionals, no --output-dir, and a last positional the renderer accepts
  // as a video output.
  return p.size() >= 3 && a.OutputDir.isEmpty() && IsVideoRenderOutput(p.last());
}

int ApplyVideo(const TArgs& a) {
  RefusePictureOptions(a);
  QStringList rest = a.Positional.mid(1);
  const TEffectStep step = VideoStep(a, rest);
  if (rest.size() != 2) throw ECliError(HelpText("apply").trimmed(), 2);
  TvxRenderJob job;
  job.Input = rest[0];
  job.Output = rest[1];
  job.Device = a.Device;
  // The first frame gives the size that points and percentages refer to; a null picture means the
  // video cannot be read.
  const TvxVideoFrameResult first = VideoFirstFrame(job.Input, QSize());
  if (first.Picture.isNull()) throw ECliError("cannot read the video " + Shorten(job.Input) + ": " + first.Error);
  const QSize frame = first.Picture.size();
  job.Filter = step.Name;
  job.Values = FrameValues(step, frame, a.Target);
  job.PointsSize = frame;
  if (!a.Target.isEmpty()) job.Target = ReadInputPicture(a.Target, "target", false).Pixels;

  const bool bar = ::isatty(STDERR_FILENO);
  int shown = -1;
  TInterruptGuard guard;
  const TvxRenderResult r = RenderVideo(job, gInterrupted, [&](double f) {
    // Redraws only when the whole percent changes, so fractions 0.503 and 0.509 both show 50%
    // once.
    const int percent = int(f * 100);
    if (!bar || percent == shown) return;
    shown = percent;
    QTextStream(stderr) << "\r" << percent << "% " << Qt::flush;
  });
  // Returns to the line start and erases the progress text before any message follows.
  if (bar) QTextStream(stderr) << "\r\033[K" << Qt::flush;
  if (r.Cancelled) throw ECliError("interrupted; " + Shorten(job.Output) + " was not written");
  if (!r.Ok) throw ECliError(r.Error);
  Warn(QString("%1 frames through %2 on the %3 device in %4 s")
           .arg(r.Frames).arg(step.Name, r.Device).arg(r.Seconds, 0, 'f', 1));
  return 0;
}
