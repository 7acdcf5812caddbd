/*
 * Hands the newest decoded frame from any thread to the UI thread. OfferSample replaces the
 * pending sample under FLock and posts at most one queued NewFrame check, and TakeSample moves the
 * sample out.
 */
#include "platform/media/vx_video_engine.h"


TvxPixelRows PixelRowsOf(QImage& Image) {
  return {Image.bits(), Image.width(), Image.height(), Image.bytesPerLine()};
}

bool TvxVideoSample::CopyTo(QImage& Target) const {
  if (!FImpl) return false;
  const int w = Width(), h = Height();
  if (w <= 0 || h <= 0) return false;
  // The image is reallocated only when its size or format differs, so successive frames reuse its
  // memory.
  if (Target.width() != w || Target.height() != h || Target.format() != QImage::Format_ARGB32_Premultiplied)
    Target = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  if (Target.isNull()) return false;
  return FImpl->CopyTo(PixelRowsOf(Target));
}

TvxVideoSample TvxVideoEngine::TakeSample() {
  std::lock_guard lock(FLock);
  return std::exchange(FPending, TvxVideoSample());
}

void TvxVideoEngine::DropPendingSample() {
  std::lock_guard lock(FLock);
  FPending = TvxVideoSample();
}

void TvxVideoEngine::OfferSample(TvxVideoSample Sample) {
  {
    std::lock_guard lock(FLock);
    if (!FPending.IsNull()) ++FReplaced;
    FPending = std::move(Sample);
  }
  ++FArrived;
  if (!FNotifyPosted.exchange(true)) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          // The flag is cleared before the slot is read, so an offer that lands after this point
          // posts a fresh notification.
          FNotifyPosted = false;
          // A Disconnect in between may have dropped the frame.
          bool waiting;
          {
            std::lock_guard lock(FLock);
            waiting = !FPending.IsNull();
          }
          if (waiting) emit NewFrame();
        },
        Qt::QueuedConnection);
  }
}
