/*
 * Sets up the viewer process: TViewerApplication applies a dark Fusion palette, installs Qt's
 * Brazilian Portuguese translations when their files load, and reports exceptions that escape
 * event handlers instead of letting them end the process. TViewerRuntime registers the Qt
 * adapters, builds the engine with the scene's GL host, then registers the effects, and its
 * destructor tears them down in reverse.
 */
#include "viewer/view_startup.h"

#include <QLibraryInfo>
#include <QPalette>
#include <QTranslator>
#include <QStyleFactory>
#include <exception>

#include "core/fx_adapter_qt.h"
#include "platform/scene/dx_shader_host.h"
#include "platform/scene/vx_control.h"
#include "scene_bindings/dx_vgimagefx.h"

namespace {

// The window's own look: dark and quiet around the scene, like its HUD.
void ApplyLook(QApplication& app) {
  app.setStyle(QStyleFactory::create("Fusion"));
  QPalette p;
  p.setColor(QPalette::Window, QColor(38, 40, 46));
  p.setColor(QPalette::WindowText, QColor(226, 228, 234));
  p.setColor(QPalette::Base, QColor(28, 30, 34));
  p.setColor(QPalette::AlternateBase, QColor(44, 46, 52));
  p.setColor(QPalette::Text, QColor(226, 228, 234));
  p.setColor(QPalette::Button, QColor(48, 50, 58));
  p.setColor(QPalette::ButtonText, QColor(226, 228, 234));
  p.setColor(QPalette::Highlight, QColor(70, 120, 200));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(28, 30, 34));
  p.setColor(QPalette::ToolTipText, QColor(226, 228, 234));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 122, 128));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 122, 128));
  app.setPalette(p);
}

}  // namespace

TViewerApplication::TViewerApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setOrganizationName("Pixomir");
  setApplicationName("Pixomir 3D");
  ApplyLook(*this);
  // The window speaks Portuguese; so do Qt's own dialogs and buttons.
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // A translation file that fails to load is deleted rather than installed, so its strings stay
  // untranslated; the loaded ones are owned by the application.
  for (const char* name : {"qtbase_pt_BR", "qtmultimedia_pt_BR"}) {
    auto* translator = new QTranslator(this);
    if (translator->load(QString::fromLatin1(name), dir))
      installTranslator(translator);
    else
      delete translator;
  }
}

// The exception is reported and the event is answered false, as unhandled, and event processing
// goes on.
bool TViewerApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    vxReportError(QString::fromUtf8(e.what()));
  } catch (...) {
    vxReportError(QStringLiteral("Erro desconhecido"));
  }
  return false;
}

TViewerRuntime::TViewerRuntime(const std::string& preferredDevice) {
  RegisterQtAdapters();
  FEngine = std::make_unique<TfxEngine>(preferredDevice, SceneGLHost());
  RegisterImageFXEffects();
}

// Effects go before the engine and the engine before the adapters, the reverse of construction.
TViewerRuntime::~TViewerRuntime() {
  UnregisterImageFXEffects();
  FEngine.reset();
  UnregisterQtAdapters();
}
