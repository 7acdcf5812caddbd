/*
 * Saves a picture with a look applied: SaveLook checks the format, swaps in a CPU shader device,
 * reads the source and any target, renders, encodes and writes, checking Cancel between the
 * stages. TLookSaveJob runs SaveLook on a QThread made in Start and waited for in its destructor,
 * turning a thrown error into the message of Finished.
 */
#include "viewer/view_save.h"

#include <QFileInfo>
#include <QThread>
#include <memory>

#include "shader/fx_devices.h"
#include "tools/fx_cli.h"
#include "tools/fx_cli_pictures.h"
#include "tools/fx_cli_values.h"

QByteArray LookFormatForName(const QString& Output) {
  const QByteArray f = FormatForName(Output);
  // Any other format the name maps to comes back empty, which SaveLook refuses before it touches a
  // device.
  return f == "png" || f == "jpeg" || f == "webp" ? f : QByteArray();
}

namespace {

// This thread's device for the time of a save; the filters made meanwhile go first.
class TWorkerDevice {
 public:
  // The previous device is held here and put back by the destructor, so a throw in the middle of a
  // save also restores it.
  TWorkerDevice() : FOld(std::move(ShaderDevice)) { ShaderDevice = MakeShaderDevice("cpu", 64, 64); }
  ~TWorkerDevice() { ShaderDevice = std::move(FOld); }

 private:
  std::unique_ptr<TfxShaderDevice> FOld;
};

TInputPicture ReadSource(const TLookSaveRequest& r) {
  // A file path wins; the bytes are read only when Source is empty.
  if (!r.Source.isEmpty()) return ReadInputPicture(r.Source, "picture", false);
  return DecodeInputPicture(r.SourceBytes, "cannot read the picture", "the picture", false);
}

}  // namespace

bool SaveLook(const TLookSaveRequest& Request, const std::atomic<bool>& Cancel,
              const std::function<void(int)>& Progress) {
  const QByteArray format = LookFormatForName(Request.Output);
  if (format.isEmpty()) throw ECliError("the name must end in .png, .jpg, .jpeg or .webp");
  TWorkerDevice device;
  Progress(0);
  const TInputPicture in = ReadSource(Request);
  QImage target;
  if (!Request.Look.TargetPath.isEmpty())
    target = ReadInputPicture(Request.Look.TargetPath, "target", false).Pixels;
  if (Cancel) return false;
  Progress(25);
  const QImage out = RenderLook(Request.Look, in.Pixels, target.isNull() ? nullptr : &target);
  if (Cancel) return false;
  Progress(60);
  TOutputOptions options;
  options.Format = format;
  options.Profile = pmKeep;
  const QByteArray bytes = EncodeOutputPicture(out, in, options);
  if (Cancel) return false;
  Progress(90);
  // This is past the last Cancel check, so a cancel set from here on no longer stops the write.
  WriteOutputFile(Request.Output, bytes);  // a new name, then renamed over: never half a file
  Progress(100);
  return true;
}

TLookSaveJob::TLookSaveJob(TLookSaveRequest request, QObject* parent)
    : QObject(parent), FRequest(std::move(request)) {}

TLookSaveJob::~TLookSaveJob() {
  // A window closing mid-save waits for the stage under way, then nothing is written.
  FCancel = true;
  if (FThread) {
    FThread->wait();
    delete FThread;
  }
}

void TLookSaveJob::Start() {
  FThread = QThread::create([this] {
    bool ok = false;
    QString error;
    try {
      // On a throw, ok stays false and error is filled; an empty error with ok false is what marks
      // a cancel.
      ok = SaveLook(FRequest, FCancel, [this](int p) { emit Progress(p); });
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    emit Finished(ok, error);
  });
  FThread->start();
}
