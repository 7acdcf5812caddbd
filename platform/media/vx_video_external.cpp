#include "platform/media/vx_video_external.h"

#include <gst/app/gstappsink.h>

#include <QTimer>

#include <algorithm>
#include <memory>

#include "platform/media/vx_gst_support.h"
#include "platform/media/vx_media_files.h"

namespace {

class TExternalSample final : public TvxVideoSample::TImpl {
 public:
  TExternalSample(GstSample* Sample, int Width, int Height) : FSample(Sample), FWidth(Width), FHeight(Height) {}
  ~TExternalSample() override { gst_sample_unref(FSample); }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  bool CopyTo(const TvxPixelRows& Target) const override { return CopyBgrxSample(FSample, Target); }

 private:
  GstSample* FSample;  // owned reference
  int FWidth, FHeight;
};

struct TBusContext {
  TvxExternalVideoEngine* Engine;
  quint64 Generation;
};

}  // namespace

TvxExternalVideoEngine::TvxExternalVideoEngine(QObject* Parent) : TvxVideoEngine(Parent) {}

TvxExternalVideoEngine::~TvxExternalVideoEngine() { Disconnect(); }

bool TvxExternalVideoEngine::Connect(const QString& FileName) {
  Disconnect();
  if (!EnsureGStreamer() || !OpenFileForReading(FileName)) return false;
  GstElement* sink = nullptr;
  FPipeline = MakeFramePlaybin(FileUri(FileName), true, &sink);
  if (!FPipeline) return false;
  FSink = sink;
  // Late frames are dropped upstream instead of piling up.
  g_object_set(FSink, "qos", TRUE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &TvxExternalVideoEngine::NewSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(FSink), &callbacks, this, nullptr);

  ++FGeneration;
  GstBus* bus = gst_element_get_bus(FPipeline);
  gst_bus_set_sync_handler(bus, &TvxExternalVideoEngine::BusSync, new TBusContext{this, FGeneration},
                           [](gpointer p) { delete static_cast<TBusContext*>(p); });
  gst_object_unref(bus);

  FState = vsStopped;
  FCued = false;
  FFailed = false;
  FPendingSeek = -1;
  FSeekTarget = -1;
  FLastDuration = 0;
  // A failure here leaves its reason on the bus for HandleMessage.
  gst_element_set_state(FPipeline, GST_STATE_PAUSED);
  // Some broken files leave the pipeline waiting for ever without an error.
  QTimer::singleShot(StartTimeoutMs, this, [this, generation = FGeneration] {
    if (generation == FGeneration && FPipeline && !FCued && !FFailed)
      Fail(QStringLiteral("the file did not start playing in time"));
  });
  return true;
}

void TvxExternalVideoEngine::ApplyState() {
  // Until the pipeline has cued, changing its state races with the
  // set-up and can lose an error, so a wish waits for the cue.
  if (!FCued || FFailed) return;
  gst_element_set_state(FPipeline, FState == vsRunning ? GST_STATE_PLAYING : GST_STATE_PAUSED);
}

void TvxExternalVideoEngine::Fail(const QString& Message) {
  // Stop cleanly: the pipeline stays, idle, until it is cleared.
  gst_element_set_state(FPipeline, GST_STATE_NULL);
  FFailed = true;
  FState = vsStopped;
  FPendingSeek = -1;
  FSeekTarget = -1;
  emit ErrorOccurred(Message);
}

void TvxExternalVideoEngine::Disconnect() {
  if (!FPipeline) return;
  // Joins the streaming threads, so no callback runs after this.
  gst_element_set_state(FPipeline, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(FPipeline);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(FPipeline);
  FPipeline = nullptr;
  FSink = nullptr;
  ++FGeneration;
  FState = vsUninitialized;
  FCued = false;
  FFailed = false;
  FPendingSeek = -1;
  FSeekTarget = -1;
  DropPendingSample();
}

void TvxExternalVideoEngine::Run() {
  if (!FPipeline) return;
  FState = vsRunning;
  ApplyState();
}

void TvxExternalVideoEngine::Pause() {
  if (!FPipeline) return;
  FState = vsPaused;
  ApplyState();
}

void TvxExternalVideoEngine::Stop() {
  if (!FPipeline) return;
  FState = vsStopped;
  ApplyState();
}

qint64 TvxExternalVideoEngine::Position() const {
  if (!FPipeline) return 0;
  if (FPendingSeek >= 0) return FPendingSeek;
  if (FSeekTarget >= 0) return FSeekTarget;  // until the seek has landed
  gint64 ns = 0;
  if (!FCued || !gst_element_query_position(FPipeline, GST_FORMAT_TIME, &ns) || ns < 0) return 0;
  return ns / GST_MSECOND;
}

qint64 TvxExternalVideoEngine::Duration() const {
  gint64 ns = 0;
  if (!FPipeline || !gst_element_query_duration(FPipeline, GST_FORMAT_TIME, &ns) || ns < 0) return 0;
  return ns / GST_MSECOND;
}

void TvxExternalVideoEngine::SetPosition(qint64 Ms) {
  if (!FPipeline) return;
  FPendingSeek = std::max<qint64>(0, Ms);
  if (FCued) ApplyPendingSeek();
}

void TvxExternalVideoEngine::ApplyPendingSeek() {
  if (FPendingSeek < 0) return;
  const qint64 ms = std::exchange(FPendingSeek, -1);
  FSeekTarget = ms;
  gst_element_seek_simple(FPipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          ms * GST_MSECOND);
}

double TvxExternalVideoEngine::Volume() const {
  if (!FPipeline) return 1.0;
  gdouble v = 1.0;
  g_object_get(FPipeline, "volume", &v, nullptr);
  return v;
}

void TvxExternalVideoEngine::SetVolume(double Volume) {
  if (FPipeline) g_object_set(FPipeline, "volume", gdouble(std::clamp(Volume, 0.0, 1.0)), nullptr);
}

GstFlowReturn TvxExternalVideoEngine::NewSample(GstAppSink* Sink, gpointer Self) {
  // Streaming thread: hold the sample and let the UI thread copy it.
  GstSample* pulled = gst_app_sink_pull_sample(Sink);
  if (!pulled) return GST_FLOW_OK;
  // appsink reuses the sample it hands out and updates its caps in place on a
  // caps change, which fails while the UI thread still holds it: keep a
  // sample of our own over the same buffer and caps.
  GstSample* sample = gst_sample_new(gst_sample_get_buffer(pulled), gst_sample_get_caps(pulled), nullptr, nullptr);
  gst_sample_unref(pulled);
  int w = 0, h = 0, stride = 0;
  if (!SampleGeometry(sample, &w, &h, &stride)) {
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  const qint64 ms = buffer && GST_BUFFER_PTS_IS_VALID(buffer) ? qint64(GST_BUFFER_PTS(buffer) / GST_MSECOND) : -1;
  static_cast<TvxExternalVideoEngine*>(Self)->OfferSample(
      TvxVideoSample(std::make_shared<TExternalSample>(sample, w, h), ms));
  return GST_FLOW_OK;
}

GstBusSyncReply TvxExternalVideoEngine::BusSync(GstBus*, GstMessage* Message, gpointer Context) {
  switch (GST_MESSAGE_TYPE(Message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_DURATION_CHANGED: {
      const auto* ctx = static_cast<const TBusContext*>(Context);
      std::shared_ptr<GstMessage> held(gst_message_ref(Message), TvxGstUnref());
      TvxExternalVideoEngine* engine = ctx->Engine;
      const quint64 generation = ctx->Generation;
      QMetaObject::invokeMethod(
          engine, [engine, generation, held] { engine->HandleMessage(generation, held.get()); },
          Qt::QueuedConnection);
      break;
    }
    default:
      break;
  }
  // A sync handler that drops a message owns it; a message left alive keeps
  // its source, and with it the whole pipeline, its threads and sockets.
  gst_message_unref(Message);
  return GST_BUS_DROP;
}

void TvxExternalVideoEngine::HandleMessage(quint64 Generation, GstMessage* Message) {
  if (Generation != FGeneration || !FPipeline) return;  // from a pipeline gone since
  switch (GST_MESSAGE_TYPE(Message)) {
    case GST_MESSAGE_ERROR:
      if (!FFailed) Fail(MessageText(Message));
      break;
    case GST_MESSAGE_EOS:
      emit EndOfStream();
      break;
    case GST_MESSAGE_ASYNC_DONE:
      if (FFailed) break;
      FSeekTarget = -1;
      if (!FCued) {
        if (VideoStreamCount(FPipeline) == 0) {
          Fail(QStringLiteral("the file has no video stream"));
          break;
        }
        FCued = true;
        ApplyState();
      }
      ApplyPendingSeek();
      [[fallthrough]];
    case GST_MESSAGE_DURATION_CHANGED: {
      const qint64 d = Duration();
      if (d > 0 && d != FLastDuration) {
        FLastDuration = d;
        emit DurationChanged(d);
      }
      break;
    }
    default:
      break;
  }
}
