/*
 * Renders a video file through a shader filter into a new .mp4 or .webm file. RenderVideo checks
 * the job, probes the input with the discoverer and reserves a hidden temporary beside the output.
 * It then builds a GStreamer pipeline: decoded BGRx frames leave through an appsink, pass through
 * the filter on a separate effect thread, and come back through an appsrc to be encoded and muxed,
 * while any audio goes straight from the decoder to the muxer. The calling thread watches the bus
 * for the end, an error, a cancel or a 30-second stall, and both threads report into one TShared
 * in which the first recorded error wins. Only a complete render with at least one frame is
 * fsynced and renamed over the output; TvxVideoRenderer runs all this on a worker thread and posts
 * progress and the result back to its own thread as queued calls.
 */
#include "platform/media/vx_video_render.h"

#include <fcntl.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/media/vx_gst_support.h"
#include "platform/media/vx_media_files.h"
#include "platform/media/vx_video_engine.h"
#include "shader/fx_devices.h"

namespace {

// A render that shows no sign of life this long counts as stuck (a damaged
// file can leave a demuxer waiting for ever).
constexpr qint64 kStallMs = 30000;
// How long each blocking wait (bus pop, appsink pull, discoverer loop) lasts before its loop looks
// again at Cancel and Stop; it bounds how late a cancel is noticed.
constexpr int kBusPollMs = 100;

// Reads errno, so it must be called before anything else that may change errno.
QString SysError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// --- Output format ------------------------------------------------------------

struct TFormat {
  // GStreamer factory names; FormatOf hands out pointers to the two constants below, and
  // SetEncoderOptions and EncodedSize tell them apart by address.
  const char* VideoEncoder;
  const char* AudioEncoder;
  const char* Muxer;
};

const TFormat kMp4{"x264enc", "avenc_aac", "mp4mux"};
const TFormat kWebm{"vp9enc", "opusenc", "webmmux"};

// Compares the lowercased extension, so a name ending .MP4 counts as .mp4; any other ending gives
// null, which CheckJob turns into an error.
const TFormat* FormatOf(const QString& FileName) {
  const QString ext = FileExtension(FileName).toLower();
  if (ext == ".mp4") return &kMp4;
  if (ext == ".webm") return &kWebm;
  return nullptr;
}

// The Debian package that brings an element, for the missing-plugin message.
const char* PackageOf(const char* Factory) {
  const std::string f = Factory;
  if (f == "x264enc") return "gstreamer1.0-plugins-ugly";
  if (f == "avenc_aac") return "gstreamer1.0-libav";
  // rfind at position 0 is a prefix test, which catches audioconvert and audioresample.
  if (f == "opusenc" || f == "appsrc" || f == "appsink" || f == "uridecodebin" || f.rfind("audio", 0) == 0 ||
      f == "videoconvert")
    return "gstreamer1.0-plugins-base";
  // Every factory not named above gets this package.
  return "gstreamer1.0-plugins-good";
}

// --- Output file: a temporary beside it, renamed on success -------------------

struct TOutputFile {
  QByteArray Final;  // where the render lands: the name, or a link's regular target
  // The hidden temporary in the same folder as Final; filesink writes it and CommitOutput renames
  // it onto Final.
  QByteArray Temp;
};

// Examples: a.mp4 gives ., /a.mp4 gives / and /x/a.mp4 gives /x. The temporary is made in this
// folder so the final rename stays on one filesystem.
QByteArray FolderOf(const QByteArray& Path) {
  const int slash = Path.lastIndexOf('/');
  if (slash < 0) return ".";
  return slash == 0 ? QByteArray("/") : Path.left(slash);
}

// Sets Out and returns an empty string on success, or returns the message. The name may be a
// regular file or a link to one; a missing name (ENOENT) is fine, and any other lstat failure is
// reported.
QString PrepareOutput(const TvxRenderJob& Job, TOutputFile& Out) {
  QByteArray name = EncodeFileName(Job.Output);
  struct stat st{};
  if (lstat(name.constData(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // A link to a regular file is followed, as an editor saving through it would.
      char* real = realpath(name.constData(), nullptr);
      struct stat target{};
      const bool regular = real && stat(real, &target) == 0 && S_ISREG(target.st_mode);
      if (regular) name = real;
      free(real);
      if (!regular) return Job.Output + " is a link to something that is not a regular file";
    } else if (!S_ISREG(st.st_mode)) {
      return Job.Output + " exists and is not a regular file";
    }
  } else if (errno != ENOENT) {
    return "cannot write " + Job.Output + ": " + SysError();
  }
  // Compares device and inode after links are followed, so another path to the input, such as a
  // hard link, is caught too; if either stat fails the check is skipped.
  struct stat in{}, out{};
  if (stat(EncodeFileName(Job.Input).constData(), &in) == 0 && stat(name.constData(), &out) == 0 &&
      in.st_dev == out.st_dev && in.st_ino == out.st_ino)
    return "the output " + Job.Output + " is the input itself";

  const QByteArray folder = FolderOf(name);
  const QByteArray base = name.mid(name.lastIndexOf('/') + 1);
  // Names like folder/.clip.mp4.<random hex>.part: O_EXCL makes open fail rather than reuse an
  // existing file, so an EEXIST collision just draws again, up to 100 times, while any other error
  // stops at once. The file is closed empty and left for filesink to write at the same path.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray temp = folder + "/." + base + "." +
                            QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".part";
    const int fd = open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      Out = {name, temp};
      return {};
    }
    if (errno != EEXIST) return "cannot write to the folder " + DecodeFileName(folder) + ": " + SysError();
  }
  return "cannot make a temporary file in " + DecodeFileName(folder);
}

// Moves the finished temporary over the final name, keeping a replaced file's permissions.
QString CommitOutput(const TvxRenderJob& Job, const TOutputFile& Out) {
  // Flushes the temporary to disk before the rename, so the rename does not publish data that is
  // still only in the cache.
  const int fd = open(Out.Temp.constData(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && fsync(fd) == 0;
  // Taken before close, which can change errno.
  const QString syncError = SysError();
  if (fd >= 0) close(fd);
  if (!synced) return "cannot write " + Job.Output + ": " + syncError;
  struct stat st{};
  // An existing final file passes its permission bits to the temporary (07777 keeps setuid, setgid
  // and sticky as well); a new file keeps the mode open gave the temporary, 0666 less the umask.
  if (lstat(Out.Final.constData(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Job.Output + " exists and is not a regular file";
    chmod(Out.Temp.constData(), st.st_mode & 07777);
  }
  // The temporary lies in the same folder, so rename replaces the final name in one step.
  if (rename(Out.Temp.constData(), Out.Final.constData()) != 0)
    return "cannot write " + Job.Output + ": " + SysError();
  return {};
}

// --- Input: what streams there are ------------------------------------------------

struct TInputInfo {
  bool Audio = false;
  // From the discoverer; at 0 no progress is reported, as RunEffects reports only when this is
  // above zero.
  qint64 DurationNs = 0;
  QString Error;
};

// Runs the discoverer on a main context of this thread's own, so a cancel
// ends the wait at once rather than after the discoverer's time-out.
GstDiscovererInfo* DiscoverCancellable(const TvxRenderJob& Job, const std::atomic<bool>& Cancel, QString* Why) {
  // Filled by the two signal handlers below, which run inside g_main_context_iteration on this
  // thread, so the fields need no lock.
  struct TWait {
    GstDiscovererInfo* Info = nullptr;
    QString Why;
    bool Done = false;
  } wait;
  GError* err = nullptr;
  // The 10-second limit is the discoverer's own time-out, which Discover reports as
  // GST_DISCOVERER_TIMEOUT.
  GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &err);
  if (!discoverer) {
    *Why = QString::fromUtf8(err ? err->message : "no discoverer");
    g_clear_error(&err);
    return nullptr;
  }
  // Made thread default before gst_discoverer_start, so the discoverer's asynchronous work is
  // dispatched on this context and the loop below drives it.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  g_signal_connect(discoverer, "discovered",
                   G_CALLBACK(+[](GstDiscoverer*, GstDiscovererInfo* Info, GError* Error, gpointer Data) {
                     auto* w = static_cast<TWait*>(Data);
                     // Takes a reference of its own, which Discover or the cancel branch below
                     // releases.
                     w->Info = GST_DISCOVERER_INFO(g_object_ref(Info));
                     if (Error) w->Why = QString::fromUtf8(Error->message);
                   }),
                   &wait);
  g_signal_connect(discoverer, "finished",
                   G_CALLBACK(+[](GstDiscoverer*, gpointer Data) { static_cast<TWait*>(Data)->Done = true; }), &wait);
  gst_discoverer_start(discoverer);
  if (gst_discoverer_discover_uri_async(discoverer, FileUri(Job.Input).constData())) {
    GSource* tick = g_timeout_source_new(kBusPollMs);  // wakes the loop to look at Cancel
    g_source_set_callback(tick, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr, nullptr);
    g_source_attach(tick, context);
    while (!wait.Done && !Cancel) g_main_context_iteration(context, TRUE);
    g_source_destroy(tick);
    g_source_unref(tick);
  }
  // The discoverer is stopped and freed while its context is still the thread default; only then
  // is the context popped and freed.
  gst_discoverer_stop(discoverer);
  g_object_unref(discoverer);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  *Why = wait.Why;
  // On cancel the info is dropped, so a null return with Cancel set means cancelled, not failed.
  if (Cancel && wait.Info) {
    gst_discoverer_info_unref(wait.Info);
    return nullptr;
  }
  return wait.Info;
}

// Turns the discoverer's result into a message, or into the stream facts on success; a cancelled
// run returns an empty result with no error, and RenderVideo checks Cancel itself.
TInputInfo Discover(const TvxRenderJob& Job, const std::atomic<bool>& Cancel) {
  TInputInfo r;
  QString why;
  GstDiscovererInfo* info = DiscoverCancellable(Job, Cancel, &why);
  if (Cancel) return r;
  // Also covers a null info with no message: its result is then taken as GST_DISCOVERER_ERROR.
  if (why.isEmpty()) why = "unknown format";
  const GstDiscovererResult result = info ? gst_discoverer_info_get_result(info) : GST_DISCOVERER_ERROR;
  if (result == GST_DISCOVERER_MISSING_PLUGINS)
    r.Error = "cannot read " + Job.Input + ": a decoder it needs is not installed (" + why + ")";
  else if (result == GST_DISCOVERER_TIMEOUT)
    r.Error = "cannot read " + Job.Input + ": it did not open in time";
  else if (result != GST_DISCOVERER_OK)
    r.Error = "cannot read " + Job.Input + ": " + why;
  if (r.Error.isEmpty()) {
    bool video = false;
    GList* streams = gst_discoverer_info_get_video_streams(info);
    for (GList* s = streams; s; s = s->next)
      video |= !gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(s->data));
    gst_discoverer_stream_info_list_free(streams);
    streams = gst_discoverer_info_get_audio_streams(info);
    // Any audio stream makes the pipeline carry audio; OnPadAdded later links only the first
    // decoded audio pad.
    r.Audio = streams != nullptr;
    gst_discoverer_stream_info_list_free(streams);
    r.DurationNs = qint64(gst_discoverer_info_get_duration(info));
    if (!video) r.Error = Job.Input + " has no video stream";
  }
  if (info) gst_discoverer_info_unref(info);
  return r;
}

// --- The filter and its values ----------------------------------------------------

QString CheckFilter(const TvxRenderJob& Job) {
  // Validates the job before any GStreamer work: each given value must name a non-bitmap value of
  // the filter, matched with SameText, and be of the right kind.
  const TfxFilterClass* cls = FindFilterClass(Job.Filter.toStdString());
  if (!cls) return "unknown filter '" + Job.Filter + "'";
  const TfxFilterRec rec = cls->FilterAttr();
  for (const auto& [name, value] : Job.Values) {
    auto it = std::find_if(rec.Values.begin(), rec.Values.end(),
                           [&](const TfxValueRec& v) { return SameText(v.Name, name); });
    if (it == rec.Values.end() || it->ValueType == feValueBitmap)
      return "filter " + Job.Filter + " has no value '" + QString::fromStdString(name) + "'";
    // Points need IsPointValue; every other kind, colours included, must pass IsNumber.
    const bool fits = it->ValueType == feValuePoint ? IsPointValue(value) : value.IsNumber();
    if (!fits)
      return "the value " + QString::fromStdString(it->Name) + " of " + Job.Filter + " must be " +
             (it->ValueType == feValuePoint ? "a point" : it->ValueType == feValueColor ? "a colour" : "a number");
  }
  // A filter counts as a transition when it declares a bitmap value named Target, and then the job
  // must bring a target picture.
  const bool transition = std::any_of(rec.Values.begin(), rec.Values.end(), [](const TfxValueRec& v) {
    return v.ValueType == feValueBitmap && SameText(v.Name, "Target");
  });
  if (transition && Job.Target.isNull())
    return "filter " + Job.Filter + " is a transition and needs a target picture";
  return {};
}

// --- What the caller's thread and the effect thread share ----------------------------

struct TShared {
  std::mutex Lock;
  QString Error;  // the first failure; guarded by Lock
  // Set by the caller's thread once the bus watch ends; RunEffects checks it before each pull.
  std::atomic<bool> Stop{false};
  // Frames pushed to the encoder; RenderVideo reports the count and treats 0 on a complete render
  // as a failure.
  std::atomic<qint64> Frames{0};
  // Clock time in ms of the last pushed frame; it stays 0 until the first frame, so the stall
  // limit also covers startup, counted from Clock's start.
  std::atomic<qint64> LastActivityMs{0};
  QElapsedTimer Clock;  // started before any thread reads it
  QString Device;       // written by the effect thread before its first frame

  // The first message wins and later ones are ignored. An empty Message leaves Error empty, so
  // passing CommitOutput's empty success result records nothing.
  void Fail(const QString& Message) {
    std::lock_guard<std::mutex> held(Lock);
    if (Error.isEmpty()) Error = Message;
  }
  QString Failure() {
    std::lock_guard<std::mutex> held(Lock);
    return Error;
  }
  void Touch() { LastActivityMs = Clock.elapsed(); }
};

// --- The effect, on the thread that owns the device ------------------------------------

class TEffectStage {
 public:
  // Holds Job by reference, so the job must outlive the stage; the target is converted once to the
  // format the frames are processed in.
  explicit TEffectStage(const TvxRenderJob& Job) : FJob(Job) {
    if (!Job.Target.isNull()) FTarget = Job.Target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  ~TEffectStage() {
    Close();
    ForgetObject(&FInput);
    ForgetObject(&FTarget);
  }

  // Makes the thread's device of that kind and the filter on it.
  bool Open(const QString& Device) {
    // Drops the earlier device and filter first, which lets OpenDevice switch one stage between gl
    // and cpu.
    Close();
    ShaderDevice = MakeShaderDevice(Device.toStdString(), 512, 512);
    if (!ShaderDevice) return false;
    FFilter = CreateFilterByName(FJob.Filter.toStdString());
    // An empty size makes the next Process call SetValues, since the new filter has none of the
    // job's values yet.
    FValuesFor = QSize();
    return FFilter != nullptr;
  }
  void Close() {
    FFilter.reset();  // its programs go with the device, on this thread
    ShaderDevice.reset();
  }

  // The frame through the filter; null when the filter gave no picture.
  const QImage* Process(GstSample* Sample) {
    int w = 0, h = 0, stride = 0;
    if (!SampleGeometry(Sample, &w, &h, &stride)) return nullptr;
    // FInput is reused while the frame size stays the same; a new size allocates a new image and,
    // through FValuesFor, sets the values again, as points scale with the size.
    if (FInput.width() != w || FInput.height() != h) FInput = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (!CopyBgrxSample(Sample, PixelRowsOf(FInput))) return nullptr;
    if (FValuesFor != FInput.size()) SetValues();
    FFilter->SetValue("Input", EncodeObject(fxObject(&FInput)));
    const QImage* out = DecodeObject(FFilter->GetValue("Output")).As<QImage>();
    // A missing or null Output image gives null, which RunEffects treats as a failure.
    return out && !out->isNull() ? out : nullptr;
  }

 private:
  void SetValues() {
    FValuesFor = FInput.size();
    // Points given for a view of PointsSize are scaled to the frame: with PointsSize 960x540 and a
    // 1920x1080 frame, sx = sy = 2 and (100, 50) becomes (200, 100). A zero or negative PointsSize
    // passes points unchanged.
    const bool scale = FJob.PointsSize.width() > 0 && FJob.PointsSize.height() > 0;
    const double sx = scale ? double(FInput.width()) / FJob.PointsSize.width() : 1;
    const double sy = scale ? double(FInput.height()) / FJob.PointsSize.height() : 1;
    for (const auto& [name, value] : FJob.Values) {
      if (scale && IsPointValue(value)) {
        const TfxPoint p = DecodePoint(value);
        FFilter->SetValue(name, EncodePoint(MakePoint(float(p.X * sx), float(p.Y * sy))));
      } else {
        FFilter->SetValue(name, value);
      }
    }
    // Target goes last, after the job's own values.
    if (!FTarget.isNull()) FFilter->SetValue("Target", EncodeObject(fxObject(&FTarget)));
  }

  const TvxRenderJob& FJob;
  std::unique_ptr<TfxFilter> FFilter;
  QImage FInput, FTarget;
  QSize FValuesFor;
};

// --- The pipeline ------------------------------------------------------------------

struct TPipeline {
  GstElement* Bin = nullptr;
  GstElement* FrameSink = nullptr;  // decoded frames out (appsink)
  GstElement* FrameSource = nullptr;  // rendered frames in (appsrc)
  GstElement* FileSink = nullptr;
  GstElement* VideoIn = nullptr;  // where the decoded video pad links
  GstElement* AudioIn = nullptr;  // where the decoded audio pad links; null without audio
  // Claimed by exchange in OnPadAdded, so only the first video pad and the first audio pad are
  // linked; OnNoMorePads reads them.
  std::atomic<bool> VideoLinked{false}, AudioLinked{false};
  // The decoded video ended (gst_app_sink_is_eos also says so before the pipeline starts).
  std::atomic<bool> FramesEnded{false};
  // Where the pad callbacks record failures, from the decoder's streaming threads.
  TShared* Shared = nullptr;
  QString InputName;

  // Setting NULL first stops the streaming threads before the last reference to the bin goes.
  ~TPipeline() {
    if (!Bin) return;
    gst_element_set_state(Bin, GST_STATE_NULL);
    gst_object_unref(Bin);
  }
};

// Makes every element of a chain, adds them to the bin and links them in
// order; the missing ones are named in Missing.
bool AddChain(GstElement* Bin, std::initializer_list<GstElement*> Chain) {
  // Adds each element before linking it; a failed link stops the chain, and elements already added
  // are freed with the bin when TPipeline unrefs it.
  GstElement* prev = nullptr;
  for (GstElement* e : Chain) {
    gst_bin_add(GST_BIN(Bin), e);
    if (prev && !gst_element_link(prev, e)) return false;
    prev = e;
  }
  return true;
}

struct TFactory {
  std::vector<GstElement*> Made;
  QStringList Missing;
  // Records every result, null included, so Complete can free all made elements together; each
  // missing one is named with the package PackageOf gives.
  GstElement* operator()(const char* Factory) {
    GstElement* e = gst_element_factory_make(Factory, nullptr);
    if (!e) Missing << QString("%1 (in %2)").arg(Factory, PackageOf(Factory));
    Made.push_back(e);
    return e;
  }
  // Frees what was made when something was missing (nothing was added yet).
  bool Complete() {
    // Called before any gst_bin_add, so each made element holds only its floating reference, which
    // this unref releases.
    if (Missing.isEmpty()) return true;
    for (GstElement* e : Made)
      if (e) gst_object_unref(e);
    return false;
  }
};

// BGRx matches the 4-byte pixels CopyBgrxSample copies out and the format FrameBuffer sends back.
GstCaps* FrameCaps() { return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr); }

// Picks by address between the two TFormat constants: kMp4 gets x264 options, and anything else,
// which here is kWebm, gets the VP9 ones.
void SetEncoderOptions(GstElement* Encoder, const TFormat& Format) {
  if (&Format == &kMp4) {
    // Constant quality near the default's look, tuned for speed: an export
    // should not take longer than the video lasts.
    gst_util_set_object_arg(G_OBJECT(Encoder), "speed-preset", "superfast");
    gst_util_set_object_arg(G_OBJECT(Encoder), "pass", "qual");
    // "bitrate" still caps the rate in this mode; 2 Mbit/s by default would
    // blur anything above 720p.
    g_object_set(Encoder, "quantizer", 21u, "threads", 0u, "bitrate", 40000u, nullptr);
  } else {
    gst_util_set_object_arg(G_OBJECT(Encoder), "deadline", "1");  // real time
    gst_util_set_object_arg(G_OBJECT(Encoder), "end-usage", "cq");
    g_object_set(Encoder, "cpu-used", 8, "cq-level", 30, "threads", 2, "row-mt", TRUE, "target-bitrate",
                 4000000, nullptr);
  }
}

// Runs on a uridecodebin streaming thread for each decoded pad; the kind comes from the pad's
// current caps, or from its possible caps while none are fixed.
void OnPadAdded(GstElement*, GstPad* Pad, gpointer Data) {
  auto* p = static_cast<TPipeline*>(Data);
  GstCaps* caps = gst_pad_get_current_caps(Pad);
  if (!caps) caps = gst_pad_query_caps(Pad, nullptr);
  const QByteArray kind = caps && gst_caps_get_size(caps) > 0
                              ? QByteArray(gst_structure_get_name(gst_caps_get_structure(caps, 0)))
                              : QByteArray();
  if (caps) gst_caps_unref(caps);
  GstElement* into = nullptr;
  // exchange makes the test and the claim one step, so a second video pad arriving on another
  // thread is not linked too.
  if (kind.startsWith("video/") && !p->VideoLinked.exchange(true))
    into = p->VideoIn;
  else if (kind.startsWith("audio/") && p->AudioIn && !p->AudioLinked.exchange(true))
    into = p->AudioIn;
  if (!into) {
    // A second video, subtitles or data: read and thrown away, or it would stop the rest.
    into = gst_element_factory_make("fakesink", nullptr);
    if (!into) return;
    g_object_set(into, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(p->Bin), into);
    // Brought to the pipeline's state, since an element added to a running bin otherwise stays in
    // NULL.
    gst_element_sync_state_with_parent(into);
  }
  GstPad* sink = gst_element_get_static_pad(into, "sink");
  // A failed link into a fakesink is ignored; only a failure on the real video or audio branch is
  // recorded.
  if (gst_pad_link(Pad, sink) != GST_PAD_LINK_OK && (into == p->VideoIn || into == p->AudioIn))
    p->Shared->Fail("cannot connect the decoded streams of " + p->InputName);
  gst_object_unref(sink);
}

// Fires once uridecodebin has made all its pads: no linked video leaves nothing to render, and
// audio that discovery found but no pad delivered is fatal as well.
void OnNoMorePads(GstElement*, gpointer Data) {
  auto* p = static_cast<TPipeline*>(Data);
  if (!p->VideoLinked) p->Shared->Fail("cannot decode the video of " + p->InputName);
  else if (p->AudioIn && !p->AudioLinked) p->Shared->Fail("cannot decode the audio of " + p->InputName);
}

// Makes every element first, so all missing plugins are reported in one message before anything is
// built. On success P holds the bin, and the decode signals and appsink callbacks point at P,
// which must outlive the pipeline.
QString BuildPipeline(TPipeline& P, const TvxRenderJob& Job, const TFormat& Format, bool Audio,
                      const QByteArray& Temp) {
  TFactory make;
  GstElement* decode = make("uridecodebin");
  GstElement* vQueue = make("queue");
  GstElement* vConvert = make("videoconvert");
  GstElement* vFlip = make("videoflip");
  GstElement* frameSink = make("appsink");
  GstElement* frameSource = make("appsrc");
  GstElement* eConvert = make("videoconvert");
  GstElement* eCaps = make("capsfilter");
  GstElement* vEncoder = make(Format.VideoEncoder);
  GstElement* eQueue = make("queue");
  GstElement* mux = make(Format.Muxer);
  GstElement* fileSink = make("filesink");
  GstElement *aQueue = nullptr, *aConvert = nullptr, *aResample = nullptr, *aEncoder = nullptr, *aOut = nullptr;
  if (Audio) {
    aQueue = make("queue");
    aConvert = make("audioconvert");
    aResample = make("audioresample");
    aEncoder = make(Format.AudioEncoder);
    aOut = make("queue");
  }
  if (!make.Complete()) return "GStreamer elements are missing: " + make.Missing.join(", ");

  P.Bin = gst_pipeline_new("render");
  P.FrameSink = frameSink;
  P.FrameSource = frameSource;
  P.FileSink = fileSink;
  P.VideoIn = vQueue;
  // Null when Audio is false, which makes OnPadAdded send audio pads to a fakesink.
  P.AudioIn = aQueue;
  P.InputName = Job.Input;

  g_object_set(decode, "uri", FileUri(Job.Input).constData(), nullptr);
  GstCaps* caps = FrameCaps();
  // sync FALSE lets frames leave as fast as the effect thread takes them; max-buffers 4 stalls
  // decoding when the effect falls behind.
  g_object_set(frameSink, "caps", caps, "sync", FALSE, "max-buffers", 4u, "enable-last-sample", FALSE, nullptr);
  gst_caps_unref(caps);
  // Blocks the effect thread when the encoder falls behind, rather than queueing frames without end.
  g_object_set(frameSource, "format", GST_FORMAT_TIME, "block", TRUE, "max-bytes", guint64(4) * 1280 * 720 * 4,
               nullptr);
  // The encoders get I420 from eConvert. The appsrc above admits 4 × 1280 × 720 × 4 = 14,745,600
  // bytes, four 720p BGRx frames, before a push blocks.
  caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr);
  g_object_set(eCaps, "caps", caps, nullptr);
  gst_caps_unref(caps);
  // A phone's video stored sideways with an orientation tag comes out upright,
  // so the effect's points mean what the viewer showed.
  gst_util_set_object_arg(G_OBJECT(vFlip), "video-direction", "auto");
  SetEncoderOptions(vEncoder, Format);
  // Not part of preroll: data reaches it only after the effect thread pulls frames, which needs PLAYING.
  g_object_set(fileSink, "location", Temp.constData(), "async", FALSE, "sync", FALSE, nullptr);

  // Three separate chains: uridecodebin's pads appear only at run time and are linked in
  // OnPadAdded, and the appsink and appsrc split the video path where the effect thread sits.
  bool linked = AddChain(P.Bin, {decode}) && AddChain(P.Bin, {vQueue, vConvert, vFlip, frameSink}) &&
                AddChain(P.Bin, {frameSource, eConvert, eCaps, vEncoder, eQueue, mux, fileSink});
  if (Audio) {
    // Encoded audio is small: let it run well ahead while the slower video catches up.
    g_object_set(aOut, "max-size-time", guint64(0), "max-size-buffers", 0u, "max-size-bytes", 16u << 20, nullptr);
    // gst_element_link asks the muxer for a new pad for the audio.
    linked = linked && AddChain(P.Bin, {aQueue, aConvert, aResample, aEncoder, aOut}) && gst_element_link(aOut, mux);
  }
  if (!linked) return "cannot connect the " + QString(Format.VideoEncoder) + " encoder to " + Format.Muxer;
  GstAppSinkCallbacks callbacks{};
  // Only eos is set: RunEffects pulls the frames itself, and this flag tells it the decoded stream
  // is done.
  callbacks.eos = [](GstAppSink*, gpointer Data) { static_cast<TPipeline*>(Data)->FramesEnded = true; };
  gst_app_sink_set_callbacks(GST_APP_SINK(frameSink), &callbacks, &P, nullptr);
  // Connected after P's fields are filled, since the callbacks read them from streaming threads.
  g_signal_connect(decode, "pad-added", G_CALLBACK(OnPadAdded), &P);
  g_signal_connect(decode, "no-more-pads", G_CALLBACK(OnNoMorePads), &P);
  return {};
}

// --- The effect thread ------------------------------------------------------------

struct TEffectThreadArgs {
  // References into RenderVideo's locals; the thread is joined before they go out of scope.
  const TvxRenderJob& Job;
  TPipeline& Pipeline;
  TShared& Shared;
  qint64 DurationNs;
  const TvxRenderProgress& Progress;
  const std::atomic<bool>& Cancel;
  const TFormat& Format;
};

// Runs the filter four times on one frame and keeps the middle of the last three timings, the
// first being a warm-up: timings 5, 3 and 4 ms sort to 3, 4, 5 and give 4. A null picture scores
// 1e9 ms, which loses every comparison.
double MedianMsOf(TEffectStage& Stage, GstSample* Sample) {
  std::vector<double> ms;
  for (int i = 0; i < 4; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!Stage.Process(Sample)) return 1e9;
    if (i > 0) ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The asked device; with none asked, the faster of the two on the first frame.
QString OpenDevice(TEffectStage& Stage, const QString& Asked, GstSample* First) {
  // An asked device that fails to open gives an empty name, which RunEffects reports as a failure.
  if (!Asked.isEmpty()) return Stage.Open(Asked) ? Asked : QString();
  const bool gl = Stage.Open("gl");
  const double glMs = gl ? MedianMsOf(Stage, First) : 1e9;
  // The stage is left on cpu; gl is opened again only if it measured faster, as each Open discards
  // the earlier device.
  Stage.Open("cpu");
  const double cpuMs = MedianMsOf(Stage, First);
  // A gl device that did not open carries 1e9 ms, so cpu wins.
  if (glMs < cpuMs) return Stage.Open("gl") ? "gl" : QString();
  return "cpu";
}

// Rendered frames in reused memory: a fresh 4 MB buffer per frame costs the
// kernel a page clearing each time.
class TFramePool {
 public:
  ~TFramePool() { Drop(); }
  // A size change replaces the pool. If the new pool cannot be configured or activated it is
  // dropped while FSize still updates, so every buffer of that size is allocated fresh instead.
  GstBuffer* Take(gsize Size) {
    if (Size != FSize) {
      Drop();
      FPool = gst_buffer_pool_new();
      GstStructure* config = gst_buffer_pool_get_config(FPool);
      // At least two buffers and no upper limit (0), so acquiring does not wait for buffers still
      // held downstream.
      gst_buffer_pool_config_set_params(config, nullptr, guint(Size), 2, 0);
      if (!gst_buffer_pool_set_config(FPool, config) || !gst_buffer_pool_set_active(FPool, TRUE)) Drop();
      FSize = Size;
    }
    GstBuffer* b = nullptr;
    if (!FPool || gst_buffer_pool_acquire_buffer(FPool, &b, nullptr) != GST_FLOW_OK)
      b = gst_buffer_new_allocate(nullptr, Size, nullptr);
    return b;
  }

 private:
  void Drop() {
    if (!FPool) return;
    gst_buffer_pool_set_active(FPool, FALSE);
    gst_object_unref(FPool);
    FPool = nullptr;
  }
  GstBufferPool* FPool = nullptr;
  gsize FSize = 0;
};

// H.264 in 4:2:0 takes only even sizes: an odd frame gets its last column or
// row repeated once.
QSize EncodedSize(QSize Frame, const TFormat& Format) {
  // Only mp4 is padded: 1919x1081 becomes 1920x1082, even sizes pass unchanged, and webm keeps any
  // size.
  if (&Format != &kMp4) return Frame;
  return QSize(Frame.width() + (Frame.width() & 1), Frame.height() + (Frame.height() & 1));
}

GstBuffer* FrameBuffer(TFramePool& Pool, const QImage& Image, QSize Size, GstBuffer* Source, GstSample* Sample) {
  const gsize rowBytes = gsize(Size.width()) * 4;
  GstBuffer* out = Pool.Take(rowBytes * gsize(Size.height()));
  // Same size: the image's bytes are copied in one fill.
  if (Size == Image.size()) {
    gst_buffer_fill(out, 0, Image.constBits(), gsize(Image.sizeInBytes()));
  } else {
    GstMapInfo map;
    if (gst_buffer_map(out, &map, GST_MAP_WRITE)) {
      // Padded: row y copies image row min(y, height - 1), so an extra bottom row repeats the last
      // one, and an extra column takes the row's last pixel; for a 1919-wide image, pixel 1918 is
      // copied into 1919.
      for (int y = 0; y < Size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(map.data + rowBytes * gsize(y));
        const uchar* from = Image.constScanLine(std::min(y, Image.height() - 1));
        std::memcpy(row, from, gsize(Image.width()) * 4);
        if (Size.width() > Image.width()) row[Size.width() - 1] = row[Image.width() - 1];
      }
      gst_buffer_unmap(out, &map);
    }
  }
  // The decoded timestamp becomes running time, so the stamps given to the appsrc count from the
  // segment's start; an invalid result keeps the original stamp.
  const GstSegment* segment = gst_sample_get_segment(Sample);
  GstClockTime pts = GST_BUFFER_PTS(Source);
  if (segment && GST_CLOCK_TIME_IS_VALID(pts)) {
    const GstClockTime running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, pts);
    if (GST_CLOCK_TIME_IS_VALID(running)) pts = running;
  }
  GST_BUFFER_PTS(out) = pts;
  GST_BUFFER_DURATION(out) = GST_BUFFER_DURATION(Source);
  return out;
}

// Copies frame rate and pixel aspect from the decoded caps so the encoder keeps the input's timing
// and shape; unreadable caps leave 0/1 and 1/1. Size is the encoded size, which may be one larger
// than the image.
void SetFrameSourceCaps(GstElement* Source, QSize Size, GstSample* Sample) {
  GstVideoInfo in;
  gint fpsN = 0, fpsD = 1, parN = 1, parD = 1;
  if (gst_video_info_from_caps(&in, gst_sample_get_caps(Sample))) {
    fpsN = GST_VIDEO_INFO_FPS_N(&in);
    fpsD = GST_VIDEO_INFO_FPS_D(&in);
    parN = GST_VIDEO_INFO_PAR_N(&in);
    parD = GST_VIDEO_INFO_PAR_D(&in);
  }
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                      Size.width(), "height", G_TYPE_INT, Size.height(), "framerate",
                                      GST_TYPE_FRACTION, fpsN, fpsD, "pixel-aspect-ratio", GST_TYPE_FRACTION, parN,
                                      parD, nullptr);
  gst_app_src_set_caps(GST_APP_SRC(Source), caps);
  gst_caps_unref(caps);
}

// Loop of the effect thread: pull a decoded frame, open the device on the first one, filter it and
// push it to the encoder. It ends on Stop, Cancel, the end of the frames or a failure.
void RunEffects(TEffectThreadArgs A) {
  TFramePool pool;  // buffers still downstream keep the pool alive and are freed on return
  TEffectStage stage(A.Job);
  GstAppSink* sink = GST_APP_SINK(A.Pipeline.FrameSink);
  GstAppSrc* source = GST_APP_SRC(A.Pipeline.FrameSource);
  QSize sent;
  while (!A.Shared.Stop && !A.Cancel) {
    // A 100 ms wait, so Stop and Cancel are seen even while no frame comes.
    GstSample* sample = gst_app_sink_try_pull_sample(sink, kBusPollMs * GST_MSECOND);
    if (!sample && A.Pipeline.FramesEnded) {
      // A last frame may have come in just before the end.
      sample = gst_app_sink_try_pull_sample(sink, 0);
      if (!sample) {
        // Passes the end to the encoder side; the muxer then finishes the file and the bus gets
        // EOS, which ends WatchBus.
        gst_app_src_end_of_stream(source);
        break;
      }
    }
    if (!sample) continue;
    std::unique_ptr<GstSample, TvxGstUnref> held(sample);
    const QImage* out = nullptr;
    try {
      // An empty Device means none is open yet: it is opened here, on the thread that uses it, and
      // written to Shared before the first frame is processed.
      if (A.Shared.Device.isEmpty()) {
        A.Shared.Device = OpenDevice(stage, A.Job.Device, sample);
        if (A.Shared.Device.isEmpty()) {
          A.Shared.Fail("no OpenGL 3.3 context can be made here; choose the CPU device");
          break;
        }
      }
      out = stage.Process(sample);
    } catch (const std::exception& e) {
      A.Shared.Fail("filter " + A.Job.Filter + " failed: " + e.what());
      break;
    }
    if (!out) {
      A.Shared.Fail("filter " + A.Job.Filter + " produced no picture for these values");
      break;
    }
    const QSize size = EncodedSize(out->size(), A.Format);
    // Caps go out before the first frame and again only when the encoded size changes.
    if (size != sent) SetFrameSourceCaps(A.Pipeline.FrameSource, size, sample);
    sent = size;
    GstBuffer* buffer = FrameBuffer(pool, *out, size, gst_sample_get_buffer(sample), sample);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstFlowReturn flow = gst_app_src_push_buffer(source, buffer);
    if (flow != GST_FLOW_OK) {
      // Flushing means shutting down; anything else leaves its reason on the bus, or here.
      if (flow != GST_FLOW_FLUSHING)
        A.Shared.Fail(QString("the encoder refused a frame (%1)").arg(gst_flow_get_name(flow)));
      break;
    }
    // The Touch after each pushed frame is what the stall check in WatchBus measures.
    ++A.Shared.Frames;
    A.Shared.Touch();
    // Progress is the frame's running time over the discovered duration, clamped to 0..1: 15 s
    // into a 60 s file gives 0.25.
    if (A.Progress && A.DurationNs > 0 && GST_CLOCK_TIME_IS_VALID(pts))
      A.Progress(std::clamp(double(pts) / double(A.DurationNs), 0.0, 1.0));
  }
}

// --- Errors from the bus ------------------------------------------------------------

QString DescribeError(GstMessage* Message, const TvxRenderJob& Job, const TPipeline& P) {
  GError* err = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(Message, &err, &debug);
  const QString text = QString::fromUtf8(err ? err->message : "unknown error");
  const bool writing = GST_MESSAGE_SRC(Message) == GST_OBJECT(P.FileSink);
  QString r;
  // A full disk is reported first, whatever element raised it; then errors from filesink are
  // writing errors, stream errors are reading errors, and anything else gets a general message.
  if (err && err->domain == GST_RESOURCE_ERROR && err->code == GST_RESOURCE_ERROR_NO_SPACE_LEFT)
    r = "the disk is full: no space left to write " + Job.Output;
  else if (writing)
    r = "cannot write " + Job.Output + ": " + text;
  else if (err && err->domain == GST_STREAM_ERROR)
    r = "cannot read " + Job.Input + ": " + text;
  else
    r = "the render failed: " + text;
  g_clear_error(&err);
  g_free(debug);
  return r;
}

// Waits for the end, a failure, a cancel or a stall. True on a complete render.
bool WatchBus(TPipeline& P, TShared& Shared, const TvxRenderJob& Job, const std::atomic<bool>& Cancel) {
  // Only ERROR and EOS are popped; the 100 ms timeout makes each round a check of Cancel, recorded
  // failures and the stall limit.
  std::unique_ptr<GstBus, TvxGstUnref> bus(gst_element_get_bus(P.Bin));
  for (;;) {
    std::unique_ptr<GstMessage, TvxGstUnref> message(gst_bus_timed_pop_filtered(
        bus.get(), kBusPollMs * GST_MSECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
    if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) return true;
    if (message) Shared.Fail(DescribeError(message.get(), Job, P));
    // A failure recorded by the effect thread or a pad callback ends the watch as well, even with
    // no bus message.
    if (Cancel || !Shared.Failure().isEmpty()) return false;
    // While LastActivityMs is still 0 this counts from Clock's start, so 30 s without a first
    // frame is also a stall.
    if (Shared.Clock.elapsed() - Shared.LastActivityMs > kStallMs) {
      Shared.Fail("the render stopped making progress; " + Job.Input + " may be damaged");
      return false;
    }
  }
}

// Sets Format and returns the first problem found, or else the filter check's result, which is
// empty when all is well. An empty Device means gl or cpu is chosen later by timing.
QString CheckJob(const TvxRenderJob& Job, const TFormat*& Format) {
  QString error;
  if (!EnsureGStreamer(&error)) return "GStreamer cannot start: " + error;
  if (!Job.Device.isEmpty() && Job.Device != "gl" && Job.Device != "cpu")
    return "invalid device '" + Job.Device + "': expected gl or cpu";
  Format = FormatOf(Job.Output);
  if (!Format) return "cannot write " + Job.Output + ": the output must end in .mp4 or .webm";
  struct stat st{};
  if (stat(EncodeFileName(Job.Input).constData(), &st) != 0) return "cannot read " + Job.Input + ": " + SysError();
  if (!S_ISREG(st.st_mode)) return "cannot read " + Job.Input + ": not a regular file";
  // stat showed the file exists; this tests that it can also be opened for reading.
  if (!OpenFileForReading(Job.Input)) return "cannot read " + Job.Input + ": " + SysError();
  return CheckFilter(Job);
}

}  // namespace

// The same extension rule the render itself applies.
bool IsVideoRenderOutput(const QString& FileName) { return FormatOf(FileName) != nullptr; }

// Runs the whole render on the calling thread and blocks until it ends. A cancelled result carries
// no error, and a result that is not Ok leaves no temporary behind.
TvxRenderResult RenderVideo(const TvxRenderJob& Job, const std::atomic<bool>& Cancel,
                            const TvxRenderProgress& Progress) {
  TvxRenderResult result;
  QElapsedTimer wall;
  wall.start();
  const TFormat* format = nullptr;
  result.Error = CheckJob(Job, format);
  if (!result.Error.isEmpty()) return result;
  const TInputInfo input = Discover(Job, Cancel);
  // A cancel during discovery ends here, with Cancelled set and no error.
  result.Cancelled = Cancel;
  if (!input.Error.isEmpty() || result.Cancelled) {
    result.Error = result.Cancelled ? QString() : input.Error;
    return result;
  }
  TOutputFile output;
  // When this fails no temporary was made; after it succeeds, every path reaches the unlink at the
  // end when the result is not Ok.
  result.Error = PrepareOutput(Job, output);
  if (!result.Error.isEmpty()) return result;

  TShared shared;
  shared.Clock.start();
  bool complete = false;
  {
    TPipeline pipeline;
    pipeline.Shared = &shared;
    const QString built = BuildPipeline(pipeline, Job, *format, input.Audio, output.Temp);
    if (!built.isEmpty()) {
      shared.Fail(built);
    } else {
      // The effect thread starts before PLAYING and simply waits on the appsink until frames come.
      std::thread effects(RunEffects, TEffectThreadArgs{Job, pipeline, shared, input.DurationNs, Progress, Cancel, *format});
      if (gst_element_set_state(pipeline.Bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        shared.Fail("cannot start rendering " + Job.Input);
      // The watch is skipped if starting already failed.
      complete = shared.Failure().isEmpty() && WatchBus(pipeline, shared, Job, Cancel);
      // Stop goes first: setting NULL flushes the appsink and appsrc so a blocked pull or push
      // returns, and the loop then sees Stop and ends.
      shared.Stop = true;
      gst_element_set_state(pipeline.Bin, GST_STATE_NULL);  // wakes the effect thread's waits
      // Joined inside the block, before the pipeline's destructor frees the elements the thread
      // uses.
      effects.join();
    }
  }
  result.Frames = shared.Frames;
  result.Device = shared.Device;
  // Counts as cancelled only when the run did not complete, Cancel is set and no failure was
  // recorded; a recorded failure is reported as an error instead.
  result.Cancelled = !complete && Cancel && shared.Failure().isEmpty();
  // An EOS with no frame pushed is not a success.
  if (complete && result.Frames == 0) shared.Fail(Job.Input + " has no video frames");
  // Commits only on a clean end; on success CommitOutput returns an empty string, which records
  // nothing.
  if (complete && shared.Failure().isEmpty()) shared.Fail(CommitOutput(Job, output));
  result.Error = result.Cancelled ? QString() : shared.Failure();
  result.Ok = complete && result.Error.isEmpty();
  // Also removes the empty temporary PrepareOutput made when the render never wrote it.
  if (!result.Ok) unlink(output.Temp.constData());
  result.Seconds = wall.nsecsElapsed() / 1e9;
  return result;
}

// --- TvxVideoRenderer -------------------------------------------------------------

TvxVideoRenderer::~TvxVideoRenderer() {
  // Cancels first so a running render ends within about 100 ms, then waits for the worker.
  FCancel = true;
  Join();
}

void TvxVideoRenderer::Join() {
  if (FWorker.joinable()) FWorker.join();
}

bool TvxVideoRenderer::Start(const TvxRenderJob& Job) {
  // FRunning is cleared only by the queued Finished call on this object's thread, so Start refuses
  // until that call has been delivered, not merely until the worker ends.
  if (FRunning) return false;
  // Reaps the previous worker, which has finished its work by now.
  Join();
  FCancel = false;
  FRunning = true;
  auto lastPercent = std::make_shared<int>(-1);  // touched by the effect thread only
  FWorker = std::thread([this, Job, lastPercent] {
    const TvxRenderResult r = RenderVideo(Job, FCancel, [this, lastPercent](double f) {
      // Sends at most one Progress per whole percent: 0.257 gives 25, and a later 0.259 is
      // dropped.
      const int percent = int(f * 100);
      if (percent <= *lastPercent) return;
      *lastPercent = percent;
      // Queued so Progress is emitted on this object's thread rather than on the effect thread.
      QMetaObject::invokeMethod(this, [this, f] { emit Progress(f); }, Qt::QueuedConnection);
    });
    // Dropped if the renderer is destroyed first (its destructor waits for this thread).
    QMetaObject::invokeMethod(this, [this, r] {
      // Cleared before Finished is emitted, so a slot connected to Finished may call Start again.
      FRunning = false;
      emit Finished(r);
    }, Qt::QueuedConnection);
  });
  return true;
}
