/*
 * Runs each scan as a job on a one-thread pool. The job makes every path absolute, stats it, lists
 * folders and keeps only their media files, and keeps a directly named file even when its kind is
 * None. Entries return to this object's thread in queued parts through Found. The shared stop flag
 * lets the destructor cut a folder walk short and suppress the last part.
 */
#include "platform/media/vx_media_scan.h"

#include <sys/stat.h>

namespace {

constexpr int kFirstPartSize = 50;

}  // namespace

TvxMediaScanner::TvxMediaScanner(QObject* Parent) : QObject(Parent) {
  FPool.setMaxThreadCount(1);  // one scan at a time keeps the order asked
}

TvxMediaScanner::~TvxMediaScanner() {
  *FStop = true;
  FPool.clear();
  FPool.waitForDone();
}

quint64 TvxMediaScanner::Scan(const QStringList& Paths) {
  const quint64 id = FNextId++;
  // stop is captured as a copy of the shared pointer, so every job reads the same flag the
  // destructor sets.
  FPool.start([this, id, Paths, stop = FStop] {
    LowerThreadPriority();
    TvxMediaScanPart part;
    bool first = true;
    auto send = [&](bool last) {
      QMetaObject::invokeMethod(
          this, [this, id, part, last] { emit Found(id, part, last); }, Qt::QueuedConnection);
      part = {};
      first = false;
    };
    auto add = [&](const QString& name, TvxMediaKind kind) {
      part.Entries.push_back({name, kind});
      // The first part goes out at 50 entries and later ones at 1000: 1060 files give parts of 50,
      // 1000 and a final 10. Failed names do not count.
      if (int(part.Entries.size()) >= (first ? kFirstPartSize : PartSize)) send(false);
    };
    for (const QString& path : Paths) {
      const QString name = AbsoluteFileName(path);
      struct stat st;
      if (::stat(EncodeFileName(name).constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        part.Failed << path;
      } else if (S_ISDIR(st.st_mode)) {
        for (const QString& file : ListFolderFiles(name)) {
          // The flag is checked for each file, so destruction interrupts a long folder, and a
          // stopped scan sends no final part.
          if (*stop) return;
          const TvxMediaKind kind = MediaKindOf(file);
          if (kind != TvxMediaKind::None) add(file, kind);
        }
      } else {
        const TvxMediaKind kind = MediaKindOf(name);
        add(name, kind == TvxMediaKind::None ? TvxMediaKind::Video : kind);
      }
    }
    if (!*stop) send(true);
  });
  return id;
}
