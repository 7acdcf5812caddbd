// The viewer's two video engines behind one small interface: the internal
// engine on Qt Multimedia and the external engine on a GStreamer playbin.
//
// An engine lives on the user-interface thread and reports there. Frames may be
// decoded on any thread; the newest one waits in the engine until the UI thread
// takes it (TakeSample after NewFrame), so copying a frame into the displayed
// picture never overlaps the scene's drawing. A frame that is replaced before
// it was taken is counted as replaced (dropped).
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/media/vx_video_convert.h"

enum TvxVideoState { vsUninitialized, vsStopped, vsPaused, vsRunning };

// One decoded frame, held by reference until it is copied out.
class TvxVideoSample {
 public:
  class TImpl {
   public:
    virtual ~TImpl() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool CopyTo(const TvxPixelRows& Target) const = 0;
  };

  TvxVideoSample() = default;
  TvxVideoSample(std::shared_ptr<const TImpl> Impl, qint64 TimeMs) : FImpl(std::move(Impl)), FTime(TimeMs) {}

  bool IsNull() const { return !FImpl; }
  int Width() const { return FImpl ? FImpl->Width() : 0; }
  int Height() const { return FImpl ? FImpl->Height() : 0; }
  qint64 Time() const { return FTime; }  // stream time in ms, -1 when unknown

  // Writes the frame as opaque premultiplied pixels into Target, limited to the
  // rows and columns both hold. False for a null sample or an unreadable frame.
  bool CopyTo(const TvxPixelRows& Target) const { return FImpl && FImpl->CopyTo(Target); }
  // Makes Target a 32-bit premultiplied picture of the frame's size and copies into it.
  bool CopyTo(QImage& Target) const;

 private:
  std::shared_ptr<const TImpl> FImpl;
  qint64 FTime = -1;
};

TvxPixelRows PixelRowsOf(QImage& Image);

class TvxVideoEngine : public QObject {
  Q_OBJECT
 public:
  explicit TvxVideoEngine(QObject* Parent = nullptr) : QObject(Parent) {}

  // Opens FileName, stopped at its start and ready to Run; closes any file open
  // before. False when the file cannot even be opened; trouble found while
  // decoding (no video stream, a corrupt file, a missing codec) stops the
  // engine and arrives as ErrorOccurred.
  virtual bool Connect(const QString& FileName) = 0;
  virtual void Disconnect() = 0;  // releases the file
  virtual bool Connected() const = 0;

  virtual void Run() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  // The state asked for last; a change still under way counts as done.
  virtual TvxVideoState State() const = 0;

  // Stream positions in milliseconds; Duration is 0 until it is known.
  virtual qint64 Position() const = 0;
  virtual qint64 Duration() const = 0;
  virtual void SetPosition(qint64 Ms) = 0;

  virtual double Volume() const = 0;  // 0..1 of full
  virtual void SetVolume(double Volume) = 0;

  // Time a file gets to load before it counts as unplayable: some broken
  // files leave GStreamer waiting for ever without an error.
  int StartTimeoutMs = 8000;

  // The newest frame that arrived and was not taken yet; null when none.
  TvxVideoSample TakeSample();
  qint64 FramesArrived() const { return FArrived.load(); }
  qint64 FramesReplaced() const { return FReplaced.load(); }

 signals:
  void NewFrame();  // a frame waits; at most one of these is pending
  void DurationChanged(qint64 Ms);
  void EndOfStream();
  void ErrorOccurred(const QString& Message);

 protected:
  // Any thread: makes Sample the newest frame and schedules NewFrame.
  void OfferSample(TvxVideoSample Sample);
  void DropPendingSample();

 private:
  std::mutex FLock;
  TvxVideoSample FPending;  // guarded by FLock
  std::atomic<bool> FNotifyPosted{false};
  std::atomic<qint64> FArrived{0}, FReplaced{0};
};
