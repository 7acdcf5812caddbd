/*
 * Runs the pixomir-fx command line: RunCli reads the arguments and dispatches to list, describe,
 * apply or bench, and every refusal is thrown as an ECliError carrying an exit code, 2 for usage
 * mistakes. Apply first plans the steps, jobs and output options, then starts a TEngine (Qt
 * adapters, then the engine on the chosen device) and builds a TChain of filters once. TApplyRun
 * then decodes inputs on async threads, runs the chain on the calling thread and encodes and
 * writes on async threads, with at most Parallel loads and saves in flight. A batch warns about
 * and counts each failure, while a single picture rethrows its error. Bench times repeated input
 * and output round trips of one filter on a generated picture.
 */
#include "tools/fx_cli.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "core/fx_adapter_qt.h"
#include "shader/fx_devices.h"
#include "tools/fx_cli_args.h"
#include "tools/fx_cli_pictures.h"
#include "tools/fx_cli_values.h"
#include "tools/fx_cli_video.h"

namespace {

// Writes without adding a newline; the temporary stream flushes when it is destroyed.
void Print(const QString& text) {
  QTextStream out(stdout);
  out << text;
}

// Each warning is one stderr line prefixed with the program name.
void Warn(const QString& text) { QTextStream(stderr) << "pixomir-fx: " << text << "\n"; }

// Positional[0] is the command name, so the help shown is that command's own; the exit code is 2.
void ExpectPositional(const TArgs& a, int count) {
  if (a.Positional.size() != count) throw ECliError(HelpText(a.Positional[0]).trimmed(), 2);
}

// --- Start-up and shutdown, in the engine's order -----------------------------

// The device the effects run on, from --device (empty: OpenGL where it can be made).
std::string CheckedDevice(const QString& device) {
  // Empty passes through; otherwise only "gl" or "cpu" is accepted, compared case-sensitively.
  if (!device.isEmpty() && device != "gl" && device != "cpu")
    throw ECliError("invalid device '" + Shorten(device) + "': expected gl or cpu", 2);
  return device.toStdString();
}

// The Qt picture adapters, for as long as the engine runs.
class TQtAdapters {
 public:
  // Registers the adapters on construction; the destructor unregisters them and destroys the
  // registry.
  TQtAdapters() { RegisterQtAdapters(); }
  ~TQtAdapters() {
    UnregisterQtAdapters();
    DestroyAdapterRegistry();
  }
};

// The adapters, then the engine with the device asked for; undone in reverse.
class TEngine {
 public:
  // Members are built in declaration order: the device is checked first, then the adapters are
  // registered, then the engine starts. Destruction reverses this, so the engine goes before the
  // adapters are unregistered. If ShaderDevice is still null, the throw unwinds the members
  // already built.
  explicit TEngine(const QString& device) : FDevice(CheckedDevice(device)), FEngine(FDevice) {
    if (!ShaderDevice)
      throw ECliError("no OpenGL 3.3 context can be made here; try --device cpu");
  }

 private:
  std::string FDevice;
  TQtAdapters FAdapters;
  TfxEngine FEngine;
};

// --- Descriptors as text and JSON ---------------------------------------------

QString ColorText(uint32_t c) {
  // Gives eight upper-case hex digits, zero-padded; for example, 0xFF00FF00 becomes "#FF00FF00".
  return "#" + QString("%1").arg(c, 8, 16, QChar('0')).toUpper();
}

// Bitmap values have no JSON form and give null; the final return covers any other enum value.
QJsonValue ValueJson(const TfxValueRec& v, const TfxVariant& x) {
  switch (v.ValueType) {
    case feValueFloat: return x.AsNumber();
    case feValuePoint: {
      const TfxPoint p = DecodePoint(x);
      return QJsonObject{{"x", double(p.X)}, {"y", double(p.Y)}};
    }
    case feValueColor: return ColorText(x.AsColor());
    case feValueBitmap: return QJsonValue();
  }
  return QJsonValue();
}

// Floats use QString::number's default of six significant digits. Points print as "x,y" and
// bitmaps as "-".
QString ValueText(const TfxValueRec& v, const TfxVariant& x) {
  switch (v.ValueType) {
    case feValueFloat: return QString::number(x.AsNumber());
    case feValuePoint: {
      const TfxPoint p = DecodePoint(x);
      return QString("%1,%2").arg(double(p.X)).arg(double(p.Y));
    }
    case feValueColor: return ColorText(x.AsColor());
    case feValueBitmap: return "-";
  }
  return "-";
}

// Every value gets min and max keys, which are null for bitmaps.
QJsonObject FilterJson(const TfxFilterEntry& e) {
  const TfxFilterRec rec = e.Class->FilterAttr();
  QJsonArray values;
  for (const TfxValueRec& v : rec.Values)
    values.append(QJsonObject{{"name", QString::fromStdString(v.Name)},
                              {"description", QString::fromStdString(v.Desc)},
                              {"kind", ValueTypeName(v.ValueType)},
                              {"default", ValueJson(v, v.Default)},
                              {"min", ValueJson(v, v.Min)},
                              {"max", ValueJson(v, v.Max)}});
  return QJsonObject{{"name", QString::fromStdString(rec.Name)},
                     {"class", e.Class->ClassName},
                     {"category", QString::fromStdString(e.Category)},
                     {"description", QString::fromStdString(rec.Desc)},
                     {"values", values}};
}

// Negative field widths left-align the name in 16 columns and the kind in 6. A range line is added
// only for float values.
QString FilterText(const TfxFilterEntry& e) {
  const TfxFilterRec rec = e.Class->FilterAttr();
  QString s = QString("%1 (%2, %3)\n  %4\n")
                  .arg(QString::fromStdString(rec.Name), QString::fromStdString(e.Category),
                       e.Class->ClassName, QString::fromStdString(rec.Desc));
  for (const TfxValueRec& v : rec.Values) {
    s += QString("  %1  %2  default %3").arg(QString::fromStdString(v.Name), -16)
             .arg(ValueTypeName(v.ValueType), -6).arg(ValueText(v, v.Default));
    if (v.ValueType == feValueFloat)
      s += QString("  range %1..%2").arg(ValueText(v, v.Min), ValueText(v, v.Max));
    s += QString("\n      %1\n").arg(QString::fromStdString(v.Desc));
  }
  return s;
}

// The first entry whose name matches under SameText wins; with no match, the error points the user
// to the list command.
const TfxFilterEntry& FindEntry(const QString& name) {
  for (const TfxFilterEntry& e : FilterRegistry())
    if (SameText(e.Class->FilterAttr().Name, name.toStdString())) return e;
  throw ECliError("unknown filter '" + Shorten(name) + "' (pixomir-fx list shows them)");
}

// The text output prints a category header each time the category changes from the previous entry,
// with a blank line before every header but the first, so a category that reappears later gets a
// second header.
int List(const TArgs& a) {
  ExpectPositional(a, 1);
  TfxEngine catalogue;  // the registry alone: nothing is processed
  if (a.Json) {
    QJsonArray all;
    for (const TfxFilterEntry& e : FilterRegistry()) all.append(FilterJson(e));
    Print(QJsonDocument(QJsonObject{{"filters", all}}).toJson(QJsonDocument::Indented));
    return 0;
  }
  QString category;
  for (const TfxFilterEntry& e : FilterRegistry()) {
    const QString c = QString::fromStdString(e.Category);
    if (c != category) Print((category.isEmpty() ? "" : "\n") + c + ":\n");
    category = c;
    const TfxFilterRec rec = e.Class->FilterAttr();
    Print(QString("  %1 %2\n").arg(QString::fromStdString(rec.Name), -24)
              .arg(QString::fromStdString(rec.Desc)));
  }
  return 0;
}

// Needs exactly the command and one filter name; an unknown name throws from FindEntry.
int Describe(const TArgs& a) {
  ExpectPositional(a, 2);
  TfxEngine catalogue;  // the registry alone: nothing is processed
  const TfxFilterEntry& e = FindEntry(a.Positional[1]);
  if (a.Json)
    Print(QJsonDocument(FilterJson(e)).toJson(QJsonDocument::Indented));
  else
    Print(FilterText(e));
  return 0;
}

// --- Chains of effects ----------------------------------------------------------

// The filters of one apply, made once and run over every picture in turn.
class TChain {
 public:
  // FindEntry runs first so an unknown name gives its error rather than a failed creation. Each
  // step's values are applied against a 100x100 size before any picture is read, so bad values
  // stop the run early and clamp warnings print once.
  explicit TChain(std::vector<TEffectStep> steps) : FSteps(std::move(steps)) {
    for (const TEffectStep& step : FSteps) {
      FindEntry(step.Name);
      FFilters.push_back(CreateFilterByName(step.Name.toStdString()));
      // Values are checked, and clamps reported, once before any picture is read.
      for (const QString& warning : ApplySets(*FFilters.back(), step.Sets, QSize(100, 100)))
        Warn(warning);
    }
  }

  // The first filter that takes a second picture, or null.
  const TfxFilter* NeedingTarget() const {
    // Only the first such filter is returned; Apply uses its name in the error about a missing
    // --target.
    for (const auto& f : FFilters)
      if (TakesTarget(*f)) return f.get();
    return nullptr;
  }

  // Each step's output replaces picture and feeds the next step; every step is given the same
  // target.
  QImage Run(QImage picture, QImage* target) {
    for (size_t i = 0; i < FFilters.size(); ++i) picture = RunStep(*FFilters[i], FSteps[i], picture, target);
    return picture;
  }

 private:
  static QImage RunStep(TfxFilter& filter, const TEffectStep& step, QImage& picture, QImage* target) {
    return RunFilter(filter, step.Sets, picture, target);
  }

  std::vector<TEffectStep> FSteps;
  std::vector<std::unique_ptr<TfxFilter>> FFilters;
};

// --- What one apply does ----------------------------------------------------------

struct TJob {
  QString Input, Output;
  QByteArray Format;
};

// Parallel bounds both the pending loads and the pending saves.
struct TApplyPlan {
  std::vector<TEffectStep> Steps;
  std::vector<TJob> Jobs;
  bool Batch = false;
  TOutputOptions Output;
  int Parallel = 1;
};

// Without -e, the first remaining positional is taken out of rest as the filter name and --set
// applies to it, leaving only file names in rest. With -e, each step carries its own values, so
// --set is refused.
std::vector<TEffectStep> PlanSteps(const TArgs& a, QStringList& rest) {
  if (a.Effects.isEmpty()) {
    if (rest.isEmpty()) throw ECliError(HelpText("apply").trimmed(), 2);
    return {TEffectStep{rest.takeFirst(), a.Sets}};
  }
  if (!a.Sets.isEmpty())
    throw ECliError("--set goes with a single NAME; give a chain's values as -e NAME:VALUE=X", 2);
  std::vector<TEffectStep> steps;
  for (const QString& e : a.Effects) steps.push_back(ParseEffectStep(e));
  return steps;
}

// The order of precedence is: --format; then standard output, which needs --format; then, in a
// batch, the input's extension, falling back to png; then the output's extension, which must be
// known.
QByteArray PlanFormat(const TArgs& a, const QString& output, const QString& input) {
  if (!a.Format.isEmpty()) {
    const QByteArray f = FormatForText(a.Format);
    if (f.isEmpty())
      throw ECliError("invalid format '" + Shorten(a.Format) + "': expected " + kFormatList, 2);
    return f;
  }
  if (output == "-") throw ECliError("writing to standard output needs --format", 2);
  if (!input.isEmpty()) {  // a batch keeps each input's own format where it can
    const QByteArray f = FormatForName(input);
    return f.isEmpty() ? "png" : f;
  }
  const QByteArray f = FormatForName(output);
  if (f.isEmpty())
    throw ECliError("cannot write " + Shorten(output) +
                        ": the output must end in .png, .jpg, .jpeg, .webp, .tif, .tiff or .bmp "
                        "(or give --format)",
                    2);
  return f;
}

// The folder is made before any input is checked. The extension is normalised (jpeg becomes jpg,
// tiff becomes tif), and completeBaseName keeps everything before the last dot. With --format png,
// the inputs a.jpg and a.png both map to OUTDIR/a.png, which is refused.
std::vector<TJob> PlanBatch(const TArgs& a, const QStringList& inputs) {
  if (inputs.contains("-")) throw ECliError("standard input cannot be part of a batch", 2);
  if (!QDir().mkpath(a.OutputDir)) throw ECliError("cannot make the folder " + Shorten(a.OutputDir));
  std::vector<TJob> jobs;
  QSet<QString> outputs;
  for (const QString& in : inputs) {
    const QByteArray format = PlanFormat(a, QString(), in);
    const QString ext = format == "jpeg" ? "jpg" : format == "tiff" ? "tif" : QString(format);
    const QString out = QDir(a.OutputDir).filePath(QFileInfo(in).completeBaseName() + "." + ext);
    if (outputs.contains(out)) throw ECliError("two inputs would both be written to " + Shorten(out), 2);
    outputs.insert(out);
    jobs.push_back({in, out, format});
  }
  return jobs;
}

// Empty text gives the fallback. Text that does not parse as an int, or lies outside [low, high],
// is a usage error; for example, --quality 101 is refused.
int NumberOption(const QString& name, const QString& text, int low, int high, int fallback) {
  if (text.isEmpty()) return fallback;
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < low || v > high)
    throw ECliError(QString("invalid --%1 '%2': expected %3 to %4").arg(name, Shorten(text)).arg(low).arg(high), 2);
  return v;
}

TApplyPlan PlanApply(const TArgs& a) {
  TApplyPlan plan;
  QStringList rest = a.Positional.mid(1);
  plan.Steps = PlanSteps(a, rest);
  plan.Batch = !a.OutputDir.isEmpty();
  if (plan.Batch) {
    if (rest.isEmpty()) throw ECliError(HelpText("apply").trimmed(), 2);
    plan.Jobs = PlanBatch(a, rest);
  } else {
    if (rest.size() != 2) throw ECliError(HelpText("apply").trimmed(), 2);
    plan.Jobs.push_back({rest[0], rest[1], PlanFormat(a, rest[1], QString())});
  }
  // A quality of -1 means --quality was not given.
  plan.Output.Quality = NumberOption("quality", a.Quality, 0, 100, -1);
  if (!a.Profile.isEmpty() && a.Profile != "srgb" && a.Profile != "keep")
    throw ECliError("invalid --profile '" + Shorten(a.Profile) + "': expected srgb or keep", 2);
  // Anything but "keep", including no --profile at all, selects sRGB.
  plan.Output.Profile = a.Profile == "keep" ? pmKeep : pmSrgb;
  // The cap of 64 applies only to a given --jobs; the default is the ideal thread count, at least
  // 1.
  plan.Parallel = NumberOption("jobs", a.Jobs, 1, 64, std::max(1, QThread::idealThreadCount()));
  return plan;
}

// KeepAspectRatio fits the picture inside Box, while Force stretches it to Box exactly; the result
// is converted to premultiplied ARGB.
QImage Resize(const QImage& picture, const QString& size) {
  if (size.isEmpty()) return picture;
  const TSizeRequest r = ParseSize(size);
  return picture.scaled(r.Box, r.Force ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A bar on stderr while a batch runs, when a person is watching.
class TProgress {
 public:
  // The bar is drawn only in a batch and only when stderr is a terminal.
  explicit TProgress(size_t total, bool show) : FTotal(total), FShow(show && ::isatty(STDERR_FILENO)) {}
  void Step() {
    ++FDone;
    if (!FShow) return;
    // For example, 7 of 20 done gives 30*7/20 = 10 '#' characters and 20 '.' characters.
    const int width = 30, filled = int(width * FDone / FTotal);
    QTextStream(stderr) << "\r[" << QString(filled, '#') << QString(width - filled, '.') << "] " << FDone << "/"
                        << FTotal << Qt::flush;
  }
  // Clears the bar so a message starts on a clean line.
  void Clear() {
    // "\r" returns to the line start and "\033[K" erases to the end of the line.
    if (FShow) QTextStream(stderr) << "\r\033[K" << Qt::flush;
  }

 private:
  size_t FTotal, FDone = 0;
  bool FShow;
};

// Decoding and encoding run on worker threads, as many as the cores; the
// effects run here, on the thread that owns the shader device.
class TApplyRun {
 public:
  // Plan, chain, target and arguments are held by reference and must outlive the run.
  TApplyRun(const TApplyPlan& plan, TChain& chain, QImage* target, const TArgs& a)
      : FPlan(plan), FChain(chain), FTarget(target), FArgs(a), FProgress(plan.Jobs.size(), plan.Batch) {}

  // For job i: top up the loads, take the oldest one (loads start in job order, so it belongs to
  // job i), resize it and run the effects here, then queue the encode and write on another thread.
  int Run() {
    for (size_t i = 0; i < FPlan.Jobs.size(); ++i) {
      StartLoads();
      auto load = std::move(FLoads.front());
      FLoads.pop_front();
      Attempt([&] {
        // load.get() rethrows a read failure inside Attempt, so the failure is counted against
        // this job.
        auto in = std::make_shared<TInputPicture>(load.get());
        auto out = std::make_shared<QImage>(FChain.Run(Resize(in->Pixels, FArgs.Size), FTarget));
        // The shared pointers keep the input and result alive for the async save after this lambda
        // returns; i is captured by value.
        FSaves.push_back(std::async(std::launch::async, [this, i, in, out] {
                            const TJob& job = FPlan.Jobs[i];
                            TOutputOptions options = FPlan.Output;
                            options.Format = job.Format;
                            WriteOutputFile(job.Output, EncodeOutputPicture(*out, *in, options));
                          }));
      });
      // With Parallel 4, saves pile up to 4, then the oldest are awaited until 3 remain. At the
      // last job, all are awaited. With Parallel 1, every save is awaited at once.
      while (!FSaves.empty() && (FSaves.size() >= size_t(FPlan.Parallel) || i + 1 == FPlan.Jobs.size()))
        FinishSave();
    }
    return Finish();
  }

 private:
  // Starts reads ahead, in job order, until Parallel are pending; FNext is the next job without a
  // read.
  void StartLoads() {
    while (FNext < FPlan.Jobs.size() && FLoads.size() < size_t(FPlan.Parallel)) {
      const QString path = FPlan.Jobs[FNext++].Input;
      // Path and flag are copied into the thread so it never touches FArgs.
      const bool partial = FArgs.Partial;
      FLoads.push_back(std::async(std::launch::async, [path, partial] {
        return ReadInputPicture(path, "input", partial);
      }));
    }
  }

  // Waits for the oldest save; get() rethrows its failure into Attempt.
  void FinishSave() {
    std::future<void> save = std::move(FSaves.front());
    FSaves.pop_front();
    Attempt([&] { save.get(); });
    FProgress.Step();
  }

  // Runs one stage of a job; a failure is reported (in a batch) or kept to be thrown.
  template <class F>
  void Attempt(F stage) {
    // A stage that returns normally skips the Step below; a stage that throws is counted as done
    // on the bar here.
    try {
      stage();
      return;
    } catch (const ECliError& e) {
      Fail(e.what(), e.Code);
    } catch (const std::exception& e) {
      Fail(e.what(), 1);
    }
    FProgress.Step();
  }

  // For a single picture, only the latest message and code are kept, for Finish to throw.
  void Fail(const QString& message, int code) {
    ++FFailed;
    if (!FPlan.Batch) {
      FError = message;
      FCode = code;
      return;
    }
    FProgress.Clear();
    Warn(message);  // every message names the file it is about
  }

  // For a batch of 10 with 2 failures, this prints "8 of 10 pictures written to OUT, 2 failed" and
  // returns 1.
  int Finish() {
    if (!FPlan.Batch) {
      if (FFailed) throw ECliError(FError, FCode);
      return 0;
    }
    FProgress.Clear();
    const size_t total = FPlan.Jobs.size();
    Warn(QString("%1 of %2 pictures written to %3%4")
             .arg(total - FFailed).arg(total).arg(Shorten(FArgs.OutputDir))
             .arg(FFailed ? QString(", %1 failed").arg(FFailed) : QString()));
    return FFailed ? 1 : 0;
  }

  const TApplyPlan& FPlan;
  TChain& FChain;
  QImage* FTarget;
  const TArgs& FArgs;
  TProgress FProgress;
  std::deque<std::future<TInputPicture>> FLoads;
  std::deque<std::future<void>> FSaves;
  size_t FNext = 0, FFailed = 0;
  QString FError;
  int FCode = 1;
};

int Apply(const TArgs& a) {
  // Video takes its own route, with the engine alive for its whole length.
  if (AppliesToVideo(a)) {
    TEngine engine(a.Device);
    return ApplyVideo(a);
  }
  const TApplyPlan plan = PlanApply(a);
  // A bad --size throws here, before the engine is started.
  if (!a.Size.isEmpty()) ParseSize(a.Size);  // refused before any work
  TEngine engine(a.Device);
  TChain chain(plan.Steps);
  const TfxFilter* needs = chain.NeedingTarget();
  // A target is required exactly when some filter takes one; a mismatch either way is a usage
  // error.
  if (needs && a.Target.isEmpty())
    throw ECliError(QString::fromStdString(needs->Name()) + " needs a second picture: give --target IMAGE", 2);
  if (!needs && !a.Target.isEmpty())
    throw ECliError("--target does not apply: no filter here takes a second picture", 2);
  QImage target;
  if (needs) target = ReadInputPicture(a.Target, "target", a.Partial).Pixels;
  const int code = TApplyRun(plan, chain, needs ? &target : nullptr, a).Run();
  ForgetObject(&target);
  return code;
}

// A picture with detail everywhere, so the benchmark does real sampling work.
QImage BenchPicture(QSize size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < size.width(); ++x)
      row[x] = 0xFF000000u | uint32_t((x * 7) & 255) << 16 | uint32_t((y * 5) & 255) << 8 |
               uint32_t(((x ^ y) * 3) & 255);
  }
  return img;
}

int Bench(const TArgs& a) {
  ExpectPositional(a, 2);
  // Defaults to 1920x1080; only the box is used, and the force flag is ignored.
  const QSize size = ParseSize(a.Size.isEmpty() ? "1920x1080" : a.Size).Box;
  bool ok = true;
  // Defaults to 30 frames; unparsable text or a count outside 1..100000 is refused.
  const int frames = a.Frames.isEmpty() ? 30 : a.Frames.toInt(&ok);
  if (!ok || frames < 1 || frames > 100000)
    throw ECliError("invalid --frames '" + Shorten(a.Frames) + "': expected 1 to 100000", 2);
  TEngine engine(a.Device);
  // Looks the name up first so an unknown filter gives the friendly error.
  FindEntry(a.Positional[1]);
  auto filter = CreateFilterByName(a.Positional[1].toStdString());
  for (const QString& warning : ApplySets(*filter, a.Sets, size)) Warn(warning);
  QImage input = BenchPicture(size);
  // The target is mirrored left to right so it differs from the input.
  QImage target = BenchPicture(size).mirrored(true, false);
  filter->SetValue("Target", EncodeObject(fxObject(&target)));
  const TfxVariant in = EncodeObject(fxObject(&input));

  std::vector<double> ms;
  // Iterations -3 to -1 run but are not recorded. Each timed frame is one Input set followed by an
  // Output get.
  for (int i = -3; i < frames; ++i) {  // three frames to warm up
    const auto t0 = std::chrono::steady_clock::now();
    filter->SetValue("Input", in);  // as a new frame arrives: upload, draw, read back
    filter->GetValue("Output");
    const auto t1 = std::chrono::steady_clock::now();
    if (i >= 0) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  // The median is the element at size/2; for 30 frames that is index 15, the upper of the two
  // middle values.
  std::sort(ms.begin(), ms.end());
  Print(QString("%1 on %2 at %3x%4: %5 ms per frame (median of %6)\n")
            .arg(QString::fromStdString(filter->Name()), ShaderDevice->DeviceName())
            .arg(size.width()).arg(size.height())
            .arg(ms[ms.size() / 2], 0, 'f', 3).arg(frames));
  // The filter is released before the pictures it was given.
  filter.reset();
  ForgetObject(&input);
  ForgetObject(&target);
  return 0;
}

}  // namespace

// --version is checked before help. With --help, the command itself is the topic; with "help", the
// word after it is. An unknown topic, an empty command or an unknown command is a usage error with
// code 2.
int RunCli(const QStringList& args) {
  const TArgs a = ParseArgs(args);
  const QString cmd = a.Positional.value(0);
  if (a.Version) {
    Print("pixomir-fx " PIXOMIR_VERSION "\n");
    return 0;
  }
  if (a.Help || cmd == "help") {
    const QString topic = a.Help ? cmd : a.Positional.value(1);
    if (!topic.isEmpty() && !IsCommand(topic))
      throw ECliError("unknown command '" + Shorten(topic) + "'\n" + UsageText(), 2);
    Print(HelpText(topic));
    return 0;
  }
  if (cmd == "list") return List(a);
  if (cmd == "describe") return Describe(a);
  if (cmd == "apply") return Apply(a);
  if (cmd == "bench") return Bench(a);
  if (cmd.isEmpty()) throw ECliError(UsageText(), 2);
  throw ECliError("unknown command '" + Shorten(cmd) + "'\n" + UsageText(), 2);
}
