// Start-up and shutdown of the viewer process: the application object with its
// look and its last-resort error box, and the registrations every layer makes
// before the main window exists.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "shader/fx_devices.h"

// Shows an error that escapes an event handler in the standard error box and
// goes on.
class TViewerApplication : public QApplication {
 public:
  TViewerApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// In order: the Qt picture adapters, the engine (the effect catalogue, then
// the shader device: OpenGL on a Qt context shared with the scene, else the CPU),
// the scene-bitmap adapter and the 57 effect classes. The destructor undoes
// them in reverse; it runs after the window is gone and before the
// application object.
class TViewerRuntime {
 public:
  explicit TViewerRuntime(const std::string& preferredDevice = "");
  ~TViewerRuntime();
  TViewerRuntime(const TViewerRuntime&) = delete;
  TViewerRuntime& operator=(const TViewerRuntime&) = delete;

  // "gl", "cpu", or "" when no device could be made.
  const std::string& DeviceName() const { return FEngine->DeviceName(); }

 private:
  std::unique_ptr<TfxEngine> FEngine;
};
