// A big folder added to the viewer's library, as the command line does it:
// the window is shown, the folder named, and the event loop watched. Reports
// when the window answers again (the loop turning within 100 ms for a whole
// second), when every item is listed, and what the library costs in memory.
//   bench_library [--files N] [--folder DIR] [--warm] [--gaps]
// The folder (N small pictures, natural names) is made once and reused.
// Without --warm the thumbnail cache starts empty (a first start); with it,
// the cache of the previous run is used (a second start on the same folder).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/scene/dx_shader_host.h"
#include "viewer/uFrmView.h"
#include "viewer/view_startup.h"

namespace {

// VmRSS or VmHWM of this process, in MB.
double MemoryMb(const char* Key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Key, 0) == 0) return std::stod(line.substr(std::strlen(Key) + 1)) / 1024.0;
  return 0;
}

void MakeFolder(const QString& Folder, int Files) {
  QDir().mkpath(Folder);
  if (QDir(Folder).count() >= uint(Files) + 2) return;
  QImage picture(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
  const QString first = Folder + "/p1.jpg";
  picture.save(first, "JPEG", 85);
  for (int i = 2; i <= Files; ++i) QFile::copy(first, Folder + QString("/p%1.jpg").arg(i));
}

}  // namespace

int main(int argc, char** argv) {
  int files = 10000;
  QString folder = QDir::tempPath() + "/pixomir-bench-library";
  bool warm = false, gaps = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--files") && i + 1 < argc) files = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) folder = argv[++i];
    else if (!std::strcmp(argv[i], "--warm")) warm = true;
    else if (!std::strcmp(argv[i], "--gaps")) gaps = true;
  }
  folder += QString("-%1").arg(files);
  MakeFolder(folder, files);
  const QString cache = QDir::tempPath() + "/pixomir-bench-library-cache";
  if (!warm) QDir(cache).removeRecursively();
  qputenv("XDG_CACHE_HOME", cache.toUtf8());

  PrepareSceneApplication();
  TViewerApplication app(argc, argv);
  TViewerRuntime runtime;
  TFrmView view;
  view.setGeometry(0, 0, 1366, 768);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) return 1;
  QTest::qWait(500);
  const double rssBefore = MemoryMb("VmRSS:");

  QElapsedTimer clock;
  clock.start();
  view.OpenPaths({folder});
  const qint64 returned = clock.elapsed();
  // The loop is watched with a 10 ms tick: the window answers from the end of
  // the last gap longer than 100 ms, once a whole second has passed without one.
  qint64 last = clock.elapsed(), answering = last, listed = -1;
  QTimer tick;
  QEventLoop loop;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (now - last > 100) answering = now;
    if (gaps && now - last > 50) std::printf("gap of %lld ms at %lld ms\n", qlonglong(now - last), qlonglong(now));
    last = now;
    if (listed < 0 && view.imgThumbs->Count() >= files) listed = now;
    if ((now - answering > 1000 && listed >= 0) || now > 180000) loop.quit();
  });
  tick.start(10);
  loop.exec();
  QTest::qWait(2000);  // the thumbnails in view arrive
  const double rssAfter = MemoryMb("VmRSS:");
  std::printf("files %d (%s cache)\n", files, warm ? "warm" : "cold");
  std::printf("adding returned after   %8lld ms\n", qlonglong(returned));
  std::printf("window answering after  %8lld ms\n", qlonglong(answering));
  std::printf("all items listed after  %8lld ms\n", qlonglong(listed));
  std::printf("memory: %.0f MB before, %.0f MB after, peak %.0f MB, %.1f KB per item\n", rssBefore, rssAfter,
              MemoryMb("VmHWM:"), (rssAfter - rssBefore) * 1024.0 / files);
  return 0;
}
