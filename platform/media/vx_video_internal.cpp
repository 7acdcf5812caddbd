#include "platform/media/vx_video_internal.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "platform/media/vx_media_files.h"

namespace {

class TInternalSample final : public TvxVideoSample::TImpl {
 public:
  explicit TInternalSample(const QVideoFrame& Frame) : FFrame(Frame) {}
  int Width() const override { return FFrame.width(); }
  int Height() const override { return FFrame.height(); }
  bool CopyTo(const TvxPixelRows& Target) const override { return ConvertVideoFrame(FFrame, Target); }

 private:
  QVideoFrame FFrame;  // shares the decoder's buffer until the copy
};

}  // namespace

TvxInternalVideoEngine::TvxInternalVideoEngine(QObject* Parent) : TvxVideoEngine(Parent) {
  // The GStreamer backend is this engine's; Qt 6.4 would otherwise be free to
  // pick its FFmpeg one.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
  FHasAudioDevice = !QMediaDevices::defaultAudioOutput().isNull();
}

TvxInternalVideoEngine::~TvxInternalVideoEngine() {
  Disconnect();
  delete FRetired;
}

bool TvxInternalVideoEngine::Connect(const QString& FileName) {
  Disconnect();
  std::unique_ptr<QFile> file = OpenFileForReading(FileName);
  if (!file) return false;
  // A player per file: errors the backend still reports for the last file
  // then die with its player instead of failing this one.
  FPlayer = new QMediaPlayer();
  auto* sink = new QVideoSink(FPlayer);
  FPlayer->setVideoOutput(sink);
  // Without an audio device the backend's audio sink fails the whole pipeline,
  // so a machine without sound plays the picture only.
  if (FHasAudioDevice) {
    FAudio = new QAudioOutput(FPlayer);
    FAudio->setVolume(float(FVolume));
    FPlayer->setAudioOutput(FAudio);
  }
  connect(sink, &QVideoSink::videoFrameChanged, this, &TvxInternalVideoEngine::FrameChanged);
  connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, &TvxInternalVideoEngine::StatusChanged);
  connect(FPlayer, &QMediaPlayer::errorOccurred, this, &TvxInternalVideoEngine::PlayerError);
  connect(FPlayer, &QMediaPlayer::durationChanged, this, &TvxVideoEngine::DurationChanged);
  FConnected = true;
  FState = vsStopped;
  FLoaded = false;
  FFailed = false;
  FAtStart = true;
  ++FGeneration;
  if (EncodeFileName(FileName) == FileName.toUtf8()) {
    FPlayer->setSource(QUrl::fromEncoded(FileUri(FileName)));
  } else {
    // Qt's backend turns the URL into text on the way and loses bytes that are
    // not UTF-8; the file itself, opened here, reaches it intact.
    file->setParent(FPlayer);
    FPlayer->setSourceDevice(file.release(), QUrl::fromEncoded(FileUri(FileName)));
  }
  // Some broken files leave GStreamer waiting for ever without an error.
  QTimer::singleShot(StartTimeoutMs, this, [this, generation = FGeneration] {
    if (generation == FGeneration && FConnected && !FLoaded && !FFailed)
      Fail(QStringLiteral("the file did not start playing in time"));
  });
  return true;
}

void TvxInternalVideoEngine::Disconnect() {
  if (!FPlayer) return;
  FConnected = false;
  FState = vsUninitialized;
  FPendingSeek = -1;
  FAtEnd = false;
  ++FGeneration;
  FPlayer->disconnect(this);
  FPlayer->videoSink()->disconnect(this);
  FPlayer->stop();
  // This may run inside one of the player's own signals: it goes on the next
  // turn, and the one retired before it now.
  delete FRetired;
  FRetired = FPlayer;
  FPlayer = nullptr;
  FAudio = nullptr;
  QMetaObject::invokeMethod(
      this,
      [this] {
        delete FRetired;
        FRetired = nullptr;
      },
      Qt::QueuedConnection);
  DropPendingSample();
}

void TvxInternalVideoEngine::Run() {
  if (!FConnected) return;
  FState = vsRunning;
  FAtEnd = false;
  ScheduleSync();
}

void TvxInternalVideoEngine::Pause() {
  if (!FConnected) return;
  FState = vsPaused;
  ScheduleSync();
}

void TvxInternalVideoEngine::Stop() {
  if (!FConnected) return;
  FState = vsStopped;
  FPendingSeek = -1;
  ScheduleSync();
}

qint64 TvxInternalVideoEngine::Position() const {
  if (!FConnected) return 0;
  if (FPendingSeek >= 0) return FPendingSeek;
  // The player rewinds on stop, but at the end of the media it has stopped
  // itself and still reports the end.
  if (FState == vsStopped) return 0;
  return FPlayer->position();
}

qint64 TvxInternalVideoEngine::Duration() const { return FConnected ? FPlayer->duration() : 0; }

void TvxInternalVideoEngine::SetPosition(qint64 Ms) {
  if (!FConnected) return;
  if (Ms <= 0 && FAtStart) {
    FPendingSeek = -1;
    return;
  }
  FPendingSeek = std::max<qint64>(0, Ms);
  FAtEnd = false;
  ScheduleSync();
}

void TvxInternalVideoEngine::SetVolume(double Volume) {
  FVolume = std::clamp(Volume, 0.0, 1.0);
  if (FAudio) FAudio->setVolume(float(FVolume));
}

void TvxInternalVideoEngine::FrameChanged(const QVideoFrame& Frame) {
  // Flushes and stops hand over an empty frame: nothing to show.
  if (!Frame.isValid() || !FConnected) return;
  FAtStart = false;
  OfferSample(TvxVideoSample(std::make_shared<TInternalSample>(Frame), Frame.startTime() / 1000));
}

void TvxInternalVideoEngine::StatusChanged(QMediaPlayer::MediaStatus Status) {
  if (!FConnected) return;
  switch (Status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
      FLoaded = true;
      if (!FPlayer->hasVideo()) {
        Fail(QStringLiteral("the file has no video stream"));
        return;
      }
      ScheduleSync();  // a seek may have waited for this
      break;
    case QMediaPlayer::EndOfMedia:
      FAtEnd = true;
      emit EndOfStream();
      break;
    case QMediaPlayer::InvalidMedia:
      Fail(QStringLiteral("the file cannot be played"));
      break;
    default:
      break;
  }
}

void TvxInternalVideoEngine::PlayerError(QMediaPlayer::Error Error, const QString& Text) {
  if (Error == QMediaPlayer::NoError || !FConnected) return;
  Fail(Text.isEmpty() ? QStringLiteral("the file cannot be played") : Text);
}

void TvxInternalVideoEngine::Fail(const QString& Message) {
  // The backend often follows its first error with a second; one report is enough.
  if (std::exchange(FFailed, true)) return;
  FState = vsStopped;
  FPendingSeek = -1;
  FPlayer->stop();
  emit ErrorOccurred(Message);
}

void TvxInternalVideoEngine::ScheduleSync() {
  if (FSyncPosted) return;
  FSyncPosted = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FSyncPosted = false;
        Sync();
      },
      Qt::QueuedConnection);
}

void TvxInternalVideoEngine::Sync() {
  if (!FConnected) return;
  using PS = QMediaPlayer::PlaybackState;
  const auto buffered = [this] {
    const auto s = FPlayer->mediaStatus();
    return FPlayer->playbackState() == PS::PlayingState &&
           (s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::BufferingMedia);
  };
  switch (FState) {
    case vsRunning:
      // At the end the player has stopped itself; it stays there until told.
      if (!FAtEnd && FPlayer->playbackState() != PS::PlayingState) FPlayer->play();
      if (FPendingSeek >= 0 && buffered()) FPlayer->setPosition(std::exchange(FPendingSeek, -1));
      break;
    case vsPaused:
      // Seek while playing, then pause: a paused seek stalls this thread.
      if (FPendingSeek >= 0 && FPlayer->mediaStatus() == QMediaPlayer::BufferedMedia) {
        if (FPlayer->playbackState() != PS::PlayingState) FPlayer->play();
        if (buffered()) FPlayer->setPosition(std::exchange(FPendingSeek, -1));
      }
      if (FPlayer->playbackState() != PS::PausedState) FPlayer->pause();
      break;
    case vsStopped:
    case vsUninitialized:
      if (FPlayer->playbackState() != PS::StoppedState) FPlayer->stop();
      break;
  }
}
