// Thumbnails and pictures decoded off the UI thread.
//
// A video's thumbnail is its first frame: a pipeline is paused and its first
// converted sample taken, with every wait bounded and the bus watched for
// errors, so a file without video, a corrupt file or a missing codec gives a
// null picture and a reason instead of a hang.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>

// Time a video gets to show its first frame.
constexpr int VideoFrameTimeoutMs = 10000;

struct TvxVideoFrameResult {
  QImage Picture;  // Format_ARGB32_Premultiplied, opaque; null on failure
  QString Error;   // plain English, empty on success
};

// The first frame of a video, scaled to fit MaxSize (aspect kept, never
// enlarged; an empty MaxSize keeps the frame's size). Blocks up to TimeoutMs:
// call it from a worker thread.
TvxVideoFrameResult VideoFirstFrame(const QString& FileName, QSize MaxSize,
                                    int TimeoutMs = VideoFrameTimeoutMs);

class TvxThumbnailer : public QObject {
  Q_OBJECT
 public:
  explicit TvxThumbnailer(QObject* Parent = nullptr);
  ~TvxThumbnailer() override;  // drops queued work and waits for the running (bounded) jobs

  // Queue a decode; Ready answers on this object's thread with the same id.
  // For pictures an empty MaxSize means the picture's own size, within the
  // memory limit of LoadPicture.
  quint64 RequestPicture(const QString& FileName, QSize MaxSize);
  quint64 RequestVideoFrame(const QString& FileName, QSize MaxSize);

  // Blocks until every queued job has run (answers still arrive as events).
  void WaitForDone() { FPool.waitForDone(); }

 signals:
  void Ready(quint64 Id, const QString& FileName, const QImage& Picture, const QString& Error);

 private:
  template <class Work>
  quint64 Queue(const QString& FileName, Work work);

  QThreadPool FPool;
  std::atomic<quint64> FNextId{1};
};
