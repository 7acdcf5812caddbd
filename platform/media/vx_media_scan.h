// Files and folders named by a person (command line, dialogs, drops) turned
// into the library's items off the UI thread: folders listed in natural name
// order, each file told picture or video by its content, names made absolute.
// Scans run one at a time, in the order asked, and answer in parts so the
// first items of a big folder arrive at once.
#pragma once

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/media/vx_media_files.h"

struct TvxMediaEntry {
  QString FileName;
  TvxMediaKind Kind;
};

// What a list of paths holds, in order. A file named directly that is neither
// picture nor video by its bytes or name is tried as a video; in a folder it
// is left out. Names that do not exist, or are not regular files or folders
// (pipes, devices), are in Failed.
struct TvxMediaScanPart {
  std::vector<TvxMediaEntry> Entries;
  QStringList Failed;
};

class TvxMediaScanner : public QObject {
  Q_OBJECT
 public:
  explicit TvxMediaScanner(QObject* Parent = nullptr);
  ~TvxMediaScanner() override;  // stops the scan under way and drops its answers

  // Queues a scan; Found answers on this object's thread with the same id,
  // Last set on its final part.
  quint64 Scan(const QStringList& Paths);
  // Blocks until every queued scan has run (answers still arrive as events).
  void WaitForDone() { FPool.waitForDone(); }

  // Entries per part after the first (which is small, to show something soon).
  static constexpr int PartSize = 1000;

 signals:
  void Found(quint64 Id, const TvxMediaScanPart& Part, bool Last);

 private:
  QThreadPool FPool;
  std::shared_ptr<std::atomic<bool>> FStop = std::make_shared<std::atomic<bool>>(false);
  std::atomic<quint64> FNextId{1};
};
