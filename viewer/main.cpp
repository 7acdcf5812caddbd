// Pixomir 3D: reads no arguments; the process ends when the window closes.
#include <QScreen>

#include "platform/scene/dx_shader_host.h"
#include "viewer/uFrmView.h"
#include "viewer/view_startup.h"

int main(int argc, char** argv) {
  PrepareSceneApplication();
  TViewerApplication app(argc, argv);
  TViewerRuntime runtime;
  int rc = 0;
  {
    TFrmView FrmView;
    // Maximised also where no window manager does it for us.
    if (QScreen* screen = app.primaryScreen()) FrmView.setGeometry(screen->availableGeometry());
    FrmView.showMaximized();
    rc = app.exec();
  }
  return rc;
}
