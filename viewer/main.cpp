// Pixomir 3D. `pixomir3d [FILE|FOLDER]...` adds the named pictures, videos
// and folders to the library and shows the first; the process ends when the
// window closes.
#include <QScreen>

#include <cstdio>

#include "platform/media/vx_media_files.h"
#include "platform/scene/dx_shader_host.h"
#include "viewer/uFrmView.h"
#include "viewer/view_startup.h"

int main(int argc, char** argv) {
  // Names are taken as bytes before Qt sees them: those that are not UTF-8 stay whole.
  QStringList paths;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--help" || arg == "-h") {
      std::printf("usage: pixomir3d [FILE|FOLDER]...\n"
                  "Adds the pictures, videos and folders named to the library and shows the first.\n");
      return 0;
    }
    if (arg == "--version") {
      std::printf("pixomir3d %s\n", PIXOMIR_VERSION);
      return 0;
    }
    paths << DecodeFileName(arg);
  }
  PrepareSceneApplication();
  TViewerApplication app(argc, argv);
  TViewerRuntime runtime;
  int rc = 0;
  {
    TFrmView FrmView;
    if (FrmView.RestoreSettings()) {
      FrmView.show();
    } else {
      // Maximised also where no window manager does it for us.
      if (QScreen* screen = app.primaryScreen()) FrmView.setGeometry(screen->availableGeometry());
      FrmView.showMaximized();
    }
    const QStringList failed = FrmView.OpenPaths(paths);
    // The message keeps the name's own bytes.
    for (const QString& message : failed)
      std::fprintf(stderr, "pixomir3d: %s\n", EncodeFileName(message).constData());
    if (!paths.isEmpty() && failed.size() == paths.size()) return 2;
    rc = app.exec();
  }
  return rc;
}
