// The external video engine ("Externo"): a GStreamer playbin whose video sink
// is an appsink of BGRx frames, the sample grabber. Frames arrive on the
// streaming thread and wait in the engine for the UI thread (TakeSample).
//
// Nothing here blocks on the stream: a file is opened and started
// asynchronously, and the bus is read on the UI thread, where an error stops
// the pipeline and is reported as ErrorOccurred.
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "platform/media/vx_video_engine.h"

class TvxExternalVideoEngine : public TvxVideoEngine {
  Q_OBJECT
 public:
  explicit TvxExternalVideoEngine(QObject* Parent = nullptr);
  ~TvxExternalVideoEngine() override;

  // A fresh pipeline for the file, cued at its start (paused while it loads).
  bool Connect(const QString& FileName) override;
  // Clears and drops the pipeline.
  void Disconnect() override;
  bool Connected() const override { return FPipeline != nullptr; }
  void Run() override;
  void Pause() override;
  // Holds the pipeline where it is; Run goes on from there.
  void Stop() override;
  TvxVideoState State() const override { return FPipeline ? FState : vsUninitialized; }
  qint64 Position() const override;
  qint64 Duration() const override;
  void SetPosition(qint64 Ms) override;
  // playbin's linear volume; a fresh pipeline starts at full.
  double Volume() const override;
  void SetVolume(double Volume) override;

 private:
  static GstBusSyncReply BusSync(GstBus* Bus, GstMessage* Message, gpointer Self);
  static GstFlowReturn NewSample(GstAppSink* Sink, gpointer Self);
  void HandleMessage(quint64 Generation, GstMessage* Message);
  void ApplyState();
  void ApplyPendingSeek();
  void Fail(const QString& Message);

  GstElement* FPipeline = nullptr;  // owned
  GstElement* FSink = nullptr;      // owned by the pipeline
  quint64 FGeneration = 0;          // tells the current pipeline's messages from stale ones
  TvxVideoState FState = vsUninitialized;
  bool FCued = false;               // prerolled: state changes, seeks and positions are honoured
  bool FFailed = false;             // an error stopped the pipeline
  qint64 FPendingSeek = -1;         // ms, waiting for the cue
  qint64 FSeekTarget = -1;          // ms, a seek under way
  qint64 FLastDuration = 0;
};
