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

// The thumbnail cache shared by the desktop's file managers and viewers
// ($XDG_CACHE_HOME/thumbnails/normal, files named by the MD5 of the file's URI,
// the URI and modification time kept in the PNG's text). A thumbnail fits
// within 128 x 128.
constexpr int CachedThumbnailSize = 128;

// The file's URI as the cache names it (bytes kept, percent-escaped).
QByteArray ThumbnailUri(const QString& FileName);
// Where the file's thumbnail lives in the cache.
QString CachedThumbnailPath(const QString& FileName);
// The cached thumbnail when it is there and still describes the file (same
// URI, same modification time); null otherwise.
QImage ReadCachedThumbnail(const QString& FileName);
// Stores a thumbnail (scaled to fit the cache's size) atomically, readable by
// the owner only. False when it could not be written.
bool WriteCachedThumbnail(const QString& FileName, const QImage& Thumbnail);

class TvxThumbnailer : public QObject {
  Q_OBJECT
 public:
  explicit TvxThumbnailer(QObject* Parent = nullptr);
  ~TvxThumbnailer() override;  // drops queued work and waits for the running (bounded) jobs

  // Queue a decode; Ready answers on this object's thread with the same id.
  // For pictures an empty MaxSize means the picture's own size, within the
  // memory limit of LoadPicture. Pictures go before queued thumbnails: the
  // one a person picked is waited for.
  quint64 RequestPicture(const QString& FileName, QSize MaxSize);
  quint64 RequestVideoFrame(const QString& FileName, QSize MaxSize);
  // A strip thumbnail (within CachedThumbnailSize) from the shared cache, or
  // made from the picture or the video's first frame and stored there.
  quint64 RequestThumbnail(const QString& FileName, bool Video);

  // Blocks until every queued job has run (answers still arrive as events).
  void WaitForDone() { FPool.waitForDone(); }

 signals:
  void Ready(quint64 Id, const QString& FileName, const QImage& Picture, const QString& Error);

 private:
  template <class Work>
  quint64 Queue(const QString& FileName, Work work, int Priority = 0);

  QThreadPool FPool;
  std::atomic<quint64> FNextId{1};
};
