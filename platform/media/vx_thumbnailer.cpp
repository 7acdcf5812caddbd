/*
 * Produces thumbnails and full pictures on a two-thread pool and reports each one through the
 * queued Ready signal. A video's first frame comes from a paused GStreamer pipeline. Its bus is
 * polled for preroll, error or end of stream until the timeout. Strip thumbnails are first looked
 * up in the shared cache, keyed by the MD5 of the file's URI and checked against the URI and
 * modification time stored in the PNG. Freshly made thumbnails are written back.
 */
#include "platform/media/vx_thumbnailer.h"

#include <gst/app/gstappsink.h>

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

#include "platform/media/vx_gst_support.h"
#include "platform/media/vx_media_files.h"
#include "platform/media/vx_video_engine.h"

TvxVideoFrameResult VideoFirstFrame(const QString& FileName, QSize MaxSize, int TimeoutMs) {
  TvxVideoFrameResult result;
  if (!EnsureGStreamer(&result.Error)) return result;
  // Missing files, pipes and devices are refused here with OpenFileForReading's reason before
  // GStreamer sees the URI. The returned file is dropped at once.
  if (!OpenFileForReading(FileName, &result.Error)) return result;
  GstElement* sink = nullptr;
  std::unique_ptr<GstElement, TvxGstUnref> pipeline(MakeFramePlaybin(FileUri(FileName), false, &sink));
  if (!pipeline) {
    result.Error = QStringLiteral("the GStreamer playback elements are missing");
    return result;
  }
  // Picture only: no audio device is needed to look at the first frame.
  g_object_set(pipeline.get(), "flags", kPlayFlagVideo, nullptr);
  std::unique_ptr<GstBus, TvxGstUnref> bus(gst_element_get_bus(pipeline.get()));

  // Pausing prerolls the pipeline: the sink holds the first frame, and ASYNC_DONE is posted once
  // it is there.
  gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
  QElapsedTimer clock;
  clock.start();
  bool cued = false;
  while (!cued && result.Error.isEmpty()) {
    // left is recomputed on each pass, so the total wait across several messages stays within
    // TimeoutMs.
    const qint64 left = TimeoutMs - clock.elapsed();
    if (left <= 0) {
      result.Error = QStringLiteral("the video did not show a frame in time");
      break;
    }
    std::unique_ptr<GstMessage, TvxGstUnref> msg(gst_bus_timed_pop_filtered(
        bus.get(), GstClockTime(left) * GST_MSECOND,
        GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
    if (!msg) continue;  // timed out: the loop reports it
    switch (GST_MESSAGE_TYPE(msg.get())) {
      case GST_MESSAGE_ERROR: result.Error = MessageText(msg.get()); break;
      case GST_MESSAGE_EOS: result.Error = QStringLiteral("the video ended before its first frame"); break;
      // Only ASYNC_DONE can reach this case, because the pop is filtered to three message types.
      default: cued = true; break;
    }
  }
  // A pipeline can preroll without any video stream, so a zero count is turned into an error here.
  if (cued && VideoStreamCount(pipeline.get()) == 0) {
    cued = false;
    result.Error = QStringLiteral("the file has no video stream");
  }
  if (cued) {
    // The timeout is zero: after ASYNC_DONE the preroll sample is expected to be waiting, so this
    // call does not block.
    std::unique_ptr<GstSample, TvxGstUnref> sample(gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 0));
    int w = 0, h = 0, stride = 0;
    if (!sample || !SampleGeometry(sample.get(), &w, &h, &stride)) {
      result.Error = QStringLiteral("the video gave no frame");
    } else {
      QImage frame(w, h, QImage::Format_ARGB32_Premultiplied);
      if (!frame.isNull() && CopyBgrxSample(sample.get(), PixelRowsOf(frame))) {
        // A frame is scaled only when it is larger than a valid, non-empty MaxSize. For example, a
        // 1920x1080 frame in a 128x128 box becomes 128x72.
        if (MaxSize.isValid() && !MaxSize.isEmpty() && (w > MaxSize.width() || h > MaxSize.height()))
          frame = frame.scaled(MaxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        result.Picture = std::move(frame);
      } else {
        result.Error = QStringLiteral("the video frame could not be read");
      }
    }
  }
  // The pipeline is set back to NULL on every path that built it, so it stops before the
  // unique_ptr unrefs it.
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  return result;
}

namespace {

constexpr char kUriKey[] = "Thumb::URI";
constexpr char kMTimeKey[] = "Thumb::MTime";

QString CacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails/normal");
}

// Seconds since the epoch of the file's last change, as the cache writes it.
QString ModificationTime(const QString& FileName) {
  struct stat st;
  // An empty result means stat failed, and both the cache reader and the cache writer then give
  // up.
  if (::stat(EncodeFileName(FileName).constData(), &st) != 0) return {};
  return QString::number(qint64(st.st_mtime));
}

}  // namespace

QByteArray ThumbnailUri(const QString& FileName) {
  // The escaping the desktop's own libraries use, so both name a file alike.
  const QByteArray path = EncodeFileName(AbsoluteFileName(FileName));
  return "file://" + path.toPercentEncoding("!$&'()*+,/:=@");
}

QString CachedThumbnailPath(const QString& FileName) {
  const QByteArray md5 = QCryptographicHash::hash(ThumbnailUri(FileName), QCryptographicHash::Md5).toHex();
  return CacheFolder() + QLatin1Char('/') + QString::fromLatin1(md5) + QStringLiteral(".png");
}

QImage ReadCachedThumbnail(const QString& FileName) {
  const QString mtime = ModificationTime(FileName);
  if (mtime.isEmpty()) return {};
  QImage thumb;
  std::unique_ptr<QFile> file = OpenFileForReading(CachedThumbnailPath(FileName));
  // Cache files over 1 MiB are skipped before decoding, and the read itself is bounded to the same
  // size.
  if (!file || file->size() > (qint64(1) << 20) || !thumb.loadFromData(ReadFileHead(*file, 1 << 20), "PNG"))
    return {};
  // An entry written for another URI with the same hash, or for an older version of the file, is
  // rejected.
  if (thumb.text(kUriKey).toLatin1() != ThumbnailUri(FileName) || thumb.text(kMTimeKey) != mtime) return {};
  // Oversized entries are refused rather than scaled, so every cached result fits the strip.
  if (thumb.width() > CachedThumbnailSize || thumb.height() > CachedThumbnailSize) return {};
  return thumb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool WriteCachedThumbnail(const QString& FileName, const QImage& Thumbnail) {
  const QString mtime = ModificationTime(FileName);
  if (mtime.isEmpty() || Thumbnail.isNull() || !QDir().mkpath(CacheFolder())) return false;
  QFile::setPermissions(CacheFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QImage thumb = Thumbnail.width() > CachedThumbnailSize || Thumbnail.height() > CachedThumbnailSize
                     ? Thumbnail.scaled(CachedThumbnailSize, CachedThumbnailSize, Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation)
                     : Thumbnail;
  // The thumbnail is stored unpremultiplied; ReadCachedThumbnail converts it back on load.
  thumb = thumb.convertToFormat(QImage::Format_ARGB32);
  thumb.setText(kUriKey, QString::fromLatin1(ThumbnailUri(FileName)));
  thumb.setText(kMTimeKey, mtime);
  // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees half a
  // PNG.
  QSaveFile out(CachedThumbnailPath(FileName));
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return thumb.save(&out, "PNG") && out.commit();
}

TvxThumbnailer::TvxThumbnailer(QObject* Parent) : QObject(Parent) {
  // Two decodes at a time: the machine's cores, without starving the UI.
  FPool.setMaxThreadCount(2);
}

TvxThumbnailer::~TvxThumbnailer() {
  FPool.clear();
  // Waiting is required because every running job captures this.
  FPool.waitForDone();
}

template <class Work>
quint64 TvxThumbnailer::Queue(const QString& FileName, Work work, int Priority) {
  const quint64 id = FNextId++;
  // FileName is captured apart from work, so Ready names the file whatever the job returns.
  FPool.start([this, id, FileName, work] {
    LowerThreadPriority();
    auto [picture, error] = work();
    // Answers for a thumbnailer being destroyed are dropped with its events.
    QMetaObject::invokeMethod(
        this, [this, id, FileName, picture, error] { emit Ready(id, FileName, picture, error); },
        Qt::QueuedConnection);
  }, Priority);
  return id;
}

quint64 TvxThumbnailer::RequestPicture(const QString& FileName, QSize MaxSize) {
  // Priority 1 puts full pictures ahead of the thumbnail and frame jobs still queued at the
  // default priority.
  return Queue(
      FileName,
      [FileName, MaxSize] {
        TvxPictureResult r = LoadPicture(FileName, MaxSize);
        return std::pair(r.Picture, r.Error);
      },
      1);
}

quint64 TvxThumbnailer::RequestVideoFrame(const QString& FileName, QSize MaxSize) {
  return Queue(FileName, [FileName, MaxSize] {
    TvxVideoFrameResult r = VideoFirstFrame(FileName, MaxSize);
    return std::pair(r.Picture, r.Error);
  });
}

quint64 TvxThumbnailer::RequestThumbnail(const QString& FileName, bool Video) {
  return Queue(FileName, [FileName, Video] {
    // A cache hit skips decoding altogether and reports no error.
    QImage thumb = ReadCachedThumbnail(FileName);
    if (!thumb.isNull()) return std::pair(thumb, QString());
    const QSize box(CachedThumbnailSize, CachedThumbnailSize);
    QString error;
    if (Video) {
      TvxVideoFrameResult r = VideoFirstFrame(FileName, box);
      thumb = r.Picture;
      error = r.Error;
    } else {
      TvxPictureResult r = LoadPicture(FileName, box);
      thumb = r.Picture;
      error = r.Error;
    }
    // A failed write is ignored: the thumbnail is still returned, and it is only made again next
    // time.
    if (!thumb.isNull()) WriteCachedThumbnail(FileName, thumb);
    return std::pair(thumb, error);
  });
}
