// The internal video engine ("Interno"): Qt Multimedia's player on its
// GStreamer backend, frames taken from a QVideoSink.
//
// Qt 6.4's player has three habits this engine hides:
//  - a seek made before playback has really started (media buffered) is
//    dropped, so seeks wait until then (a seek to the start of a file not yet
//    played is no seek at all: held, it would rewind the video once buffered);
//  - a seek made while paused blocks the caller about 300 ms (the backend's
//    video sink waits for this thread to take the new frame), so state changes
//    are applied on the next turn of the event loop and a seek always runs while
//    the player plays: pause, seek, run costs no stall;
//  - at the end of the media the player stops by itself; the engine keeps
//    reporting vsRunning until it is told to stop, as the caller decides what
//    the end means.
#pragma once

#include <QFile>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

#include "platform/media/vx_video_engine.h"

class QAudioOutput;

class TvxInternalVideoEngine : public TvxVideoEngine {
  Q_OBJECT
 public:
  explicit TvxInternalVideoEngine(QObject* Parent = nullptr);
  ~TvxInternalVideoEngine() override;

  bool Connect(const QString& FileName) override;
  void Disconnect() override;
  bool Connected() const override { return FConnected; }
  void Run() override;
  void Pause() override;
  void Stop() override;
  TvxVideoState State() const override { return FConnected ? FState : vsUninitialized; }
  qint64 Position() const override;
  qint64 Duration() const override;
  void SetPosition(qint64 Ms) override;
  double Volume() const override { return FVolume; }
  void SetVolume(double Volume) override;

  bool HasAudioOutput() const { return FHasAudioDevice; }

 private:
  void FrameChanged(const QVideoFrame& Frame);
  void StatusChanged(QMediaPlayer::MediaStatus Status);
  void PlayerError(QMediaPlayer::Error Error, const QString& Text);
  void ScheduleSync();
  void Sync();
  void Fail(const QString& Message);

  QMediaPlayer* FPlayer = nullptr;   // owned; one per file, with its sink as a child
  QMediaPlayer* FRetired = nullptr;  // owned; the last file's, deleted on the next turn
  QAudioOutput* FAudio = nullptr;    // a child of FPlayer; none without an audio device
  bool FHasAudioDevice = false;
  quint64 FGeneration = 0;           // tells this file's timers from an earlier one's
  bool FLoaded = false;              // the media has loaded since Connect
  bool FFailed = false;              // an error was reported for this file
  bool FConnected = false;
  TvxVideoState FState = vsUninitialized;
  bool FAtStart = false;       // no frame shown since Connect: the media still stands at its start
  qint64 FPendingSeek = -1;    // ms, waiting for Sync
  bool FSyncPosted = false;
  bool FAtEnd = false;         // the player stopped itself at the end of the media
  double FVolume = 1.0;
};
