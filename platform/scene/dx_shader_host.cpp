/*
 * Gives the shader device an OpenGL 3.3 core context of its own, kept with its offscreen surface
 * in one function-local static. PrepareSceneApplication must run before the application object is
 * made, so that a global share context exists and surfaces default to core 3.3. SceneGLHost then
 * hands the device three hooks: create the context, make it current again, and drop it.
 * CreateSceneShaderDevice and DestroySceneShaderDevice tie these hooks to the device's lifetime.
 */
#include "platform/scene/dx_shader_host.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <memory>

namespace {
// The device's own context and surface; they live as long as the device.
struct THost {
  std::unique_ptr<QOffscreenSurface> Surface;
  std::unique_ptr<QOpenGLContext> Context;
};
THost& Host() {
  static THost host;
  return host;
}

QSurfaceFormat CoreFormat() {
  QSurfaceFormat f = QSurfaceFormat::defaultFormat();
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  return f;
}

bool MakeHostContext() {
  THost& h = Host();
  h.Context = std::make_unique<QOpenGLContext>();
  h.Context->setFormat(CoreFormat());
  // When a global share context exists (see PrepareSceneApplication), objects made on this context
  // can be used by the contexts sharing it.
  if (QOpenGLContext* shared = QOpenGLContext::globalShareContext())
    h.Context->setShareContext(shared);
  if (!h.Context->create()) return false;
  const QSurfaceFormat got = h.Context->format();
  // create() can succeed with a lesser context than the one asked for, so the format actually
  // obtained is checked: ES, or anything below 3.3, counts as failure.
  if (h.Context->isOpenGLES() || got.majorVersion() < 3 ||
      (got.majorVersion() == 3 && got.minorVersion() < 3))
    return false;
  h.Surface = std::make_unique<QOffscreenSurface>();
  h.Surface->setFormat(h.Context->format());
  h.Surface->create();
  return h.Surface->isValid() && h.Context->makeCurrent(h.Surface.get());
}

void DropHostContext() {
  THost& h = Host();
  if (h.Context) h.Context->doneCurrent();
  h.Context.reset();
  h.Surface.reset();
}
}  // namespace

void PrepareSceneApplication() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QSurfaceFormat f = QSurfaceFormat::defaultFormat();
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  f.setDepthBufferSize(24);
  QSurfaceFormat::setDefaultFormat(f);
}

TfxGLHost SceneGLHost() {
  return {MakeHostContext,
          [] {
            THost& host = Host();
            // Skips makeCurrent when the device's context is already current.
            if (host.Context && QOpenGLContext::currentContext() != host.Context.get())
              host.Context->makeCurrent(host.Surface.get());
          },
          DropHostContext};
}

std::string CreateSceneShaderDevice(int width, int height, const std::string& preferred) {
  DestroySceneShaderDevice();
  ShaderDevice = MakeShaderDevice(preferred, width, height, SceneGLHost());
  return ShaderDevice ? ShaderDevice->DeviceName() : "";
}

void DestroySceneShaderDevice() {
  // The device is destroyed with its own context current, so whatever it releases belongs to that
  // context.
  if (ShaderDevice && Host().Context) Host().Context->makeCurrent(Host().Surface.get());
  ShaderDevice.reset();
  DropHostContext();
}
