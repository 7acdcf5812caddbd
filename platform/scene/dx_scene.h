// The 3D scene: a widget drawing a tree of 3D objects -- dummies, a camera,
// object layers that show 2D content -- under a camera, with HUD layers docked
// to its edges as overlay panels. The first root object receives the pointer,
// wheel and drop events in scene pixels.
//
// Frames are drawn by OpenGL 3.3 core into a framebuffer of the scene's own
// context (shared with the effect device) and read back into the window's
// raster backing store, where the HUD panels are painted over them. A
// QOpenGLWidget would compose the whole window through OpenGL on every frame,
// which on a software rasterizer costs ten times the scene's own drawing.
#pragma once

#include <QMatrix4x4>
#include <QImage>
#include <QWidget>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/vx_control.h"
#include "platform/scene/vx_types.h"

class TdxScene;
class TdxVisualObject;

// What a drag brings: dropped file names (empty for other data) and its text.
struct TvxDragObject {
  QStringList Files;
  QString Text;
};

using TdxMouseEvent = std::function<void(QObject* sender, TvxMouseButton button,
                                         TvxShiftState shift, float x, float y,
                                         const TdxVector& rayPos, const TdxVector& rayDir)>;
using TdxMouseMoveEvent = std::function<void(QObject* sender, TvxShiftState shift, float x,
                                             float y, const TdxVector& rayPos,
                                             const TdxVector& rayDir)>;
// wheelDelta: 120 per notch, positive when the wheel turns away from the user.
using TdxMouseWheelEvent = std::function<void(QObject* sender, TvxShiftState shift,
                                              int wheelDelta, const QPointF& mousePos,
                                              bool& handled)>;
using TdxDragOverEvent = std::function<void(QObject* sender, const TvxDragObject& data,
                                            const QPointF& point, bool& accept)>;
using TdxDragDropEvent =
    std::function<void(QObject* sender, const TvxDragObject& data, const QPointF& point)>;

// An X, Y, Z triple of a 3D object (position, rotation in degrees, scale);
// every change updates the scene.
class TdxPosition {
 public:
  float X() const { return FV.X; }
  float Y() const { return FV.Y; }
  float Z() const { return FV.Z; }
  TdxVector Point() const { return FV; }
  void SetX(float v) { Set({v, FV.Y, FV.Z}); }
  void SetY(float v) { Set({FV.X, v, FV.Z}); }
  void SetZ(float v) { Set({FV.X, FV.Y, v}); }
  void SetPoint(const TdxVector& v) { Set(v); }
  void SetPoint(float x, float y, float z) { Set({x, y, z}); }

 private:
  friend class TdxVisualObject;
  TdxPosition(TdxVisualObject* owner, TdxVector v) : FV(v), FOwner(owner) {}
  void Set(const TdxVector& v);
  TdxVector FV;
  TdxVisualObject* FOwner;
};

// A 3D object. Its parent is the scene (a root object) or another 3D object;
// the local matrix is translate(Position) * rotate(Z, Y, X) * scale(Scale).
class TdxVisualObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(float Opacity READ Opacity WRITE SetOpacity)

 public:
  explicit TdxVisualObject(QObject* parent);

  TdxScene* Scene() const;
  TdxVisualObject* ParentObject() const;
  std::vector<TdxVisualObject*> ChildObjects() const;

  TdxPosition& Position() { return FPosition; }
  TdxPosition& RotationAngle() { return FRotation; }
  TdxPosition& Scale() { return FScale; }
  const TdxPosition& Position() const { return FPosition; }
  const TdxPosition& RotationAngle() const { return FRotation; }
  const TdxPosition& Scale() const { return FScale; }

  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  float Depth() const { return FDepth; }
  virtual void SetSize(float width, float height, float depth);

  bool Visible() const { return FVisible; }
  void SetVisible(bool on);
  float Opacity() const { return FOpacity; }
  void SetOpacity(float v);
  // Whether the pointer can pick this object; objects that are not
  // hit-testable leave the events to the root object.
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool on) { FHitTest = on; }
  // While on, a press on the object keeps the pointer's events on it until
  // the button is released, wherever the pointer goes.
  bool AutoCapture() const { return FAutoCapture; }
  void SetAutoCapture(bool on) { FAutoCapture = on; }

  QMatrix4x4 LocalMatrix() const;
  QMatrix4x4 AbsoluteMatrix() const;
  TdxVector AbsolutePosition() const;

  TdxMouseEvent OnMouseDown;
  TdxMouseMoveEvent OnMouseMove;
  TdxMouseEvent OnMouseUp;
  TdxMouseWheelEvent OnMouseWheel;
  TdxDragOverEvent OnDragOver;
  TdxDragDropEvent OnDragDrop;

 protected:
  friend class TdxPosition;
  virtual void Changed();

 private:
  TdxPosition FPosition{this, {0, 0, 0}};
  TdxPosition FRotation{this, {0, 0, 0}};
  TdxPosition FScale{this, {1, 1, 1}};
  float FWidth = 1, FHeight = 1, FDepth = 1;
  float FOpacity = 1;
  bool FVisible = true;
  bool FHitTest = true;
  bool FAutoCapture = false;
};

// An invisible object that only carries a transform (a gimbal of a rig).
class TdxDummy : public TdxVisualObject {
  Q_OBJECT
 public:
  explicit TdxDummy(QObject* parent);
};

// The camera looks along its local +Y axis with +Z up; the vertical field
// of view is in degrees.
class TdxCamera : public TdxVisualObject {
  Q_OBJECT
 public:
  explicit TdxCamera(QObject* parent);
  float FieldOfView() const { return FFov; }
  void SetFieldOfView(float degrees);

 private:
  float FFov = 45;
};

// A flat layer in its local X-Z plane (Width along X, Depth along Z, facing
// -Y) that shows 2D content rendered at PixelsPerUnit pixels per scene unit.
// The content's top-left corner is at (-Width/2, 0, +Depth/2).
class TdxObjectLayer : public TdxVisualObject, public TvxContentHost {
  Q_OBJECT
 public:
  explicit TdxObjectLayer(QObject* parent);
  ~TdxObjectLayer() override;

  // The root of the 2D content, sized to the content size.
  TvxLayout* Content() const { return FContent.get(); }
  QSize ContentSize() const;
  float PixelsPerUnit() const { return FPixelsPerUnit; }
  void SetPixelsPerUnit(float v);
  void SetSize(float width, float height, float depth) override;

  // Multiplies the content's colour ($AARRGGBB).
  TvxColor ModulationColor() const { return FModulation; }
  void SetModulationColor(TvxColor c);
  // Drawn from both sides, or from the front (-Y side) only.
  bool TwoSide() const { return FTwoSide; }
  void SetTwoSide(bool on);
  // A lit layer is shaded by the scene's ambient colour (there are no other
  // lights); an unlit one shows its content as painted.
  bool Lighting() const { return FLighting; }
  void SetLighting(bool on);

  // The content as last painted, every effect result painted in; repaints
  // it first when it changed.
  const QImage& RenderContent();
  // The same for a renderer that draws the effect result of the content's
  // last painted control itself (Overlay(), left out of the image): that
  // result may stay on the GPU, and a new one repaints nothing else.
  const QImage& RenderContentUnderOverlay();
  // The result left out of the image, with its place; nullptr for none.
  const TvxOverlay* Overlay() const { return FOverlayMode && FOverlayOwner ? &FOverlay : nullptr; }
  bool ContentDirty() const { return FContentDirty; }
  // The image under the overlay holds nothing (all transparent).
  bool ContentEmpty() const { return FContentEmpty; }
  // Bumped whenever the content image changes (texture uploads follow it).
  quint64 ContentGeneration() const { return FGeneration; }
  void ContentChanged() override;
  void EffectsChanged(TvxControl* control) override;
  bool TakesOverlay(const TvxControl* control) const override;
  void PlaceOverlay(TvxControl* control, const TvxOverlay& overlay) override;

 private:
  void ResizeContent();
  const QImage& PaintContent(bool overlay);
  void RefreshOverlay();

  std::unique_ptr<TvxLayout> FContent;
  QImage FImage;
  float FPixelsPerUnit = 60;
  TvxColor FModulation = 0xFFFFFFFF;
  bool FTwoSide = true;
  bool FLighting = false;
  bool FContentDirty = true;
  quint64 FGeneration = 0;
  QPointer<TvxControl> FOverlayOwner;
  TvxOverlay FOverlay;
  const QWidget* FLastPainted = nullptr;  // the only control that may place an overlay
  bool FOverlayMode = false;   // the image was painted without the overlay
  bool FOverlayDirty = false;  // only the overlay's effects must run again
  bool FContentEmpty = false;
  bool FPainting = false;
};

// A HUD layer: an overlay panel docked to an edge of the scene, holding 2D
// controls in its Root() layout. Layers on the same edge stack inwards by
// DockOrder (then creation order).
class TdxGUIObjectLayer : public QWidget {
  Q_OBJECT
 public:
  TdxGUIObjectLayer(TdxScene* scene, TvxAlign align, float width, float height);

  TvxLayout* Root() const { return FRoot; }
  TvxAlign Align() const { return FAlign; }
  void SetAlign(TvxAlign align);
  QSizeF WantedSize() const { return FWanted; }
  void SetWantedSize(float width, float height);
  int DockOrder() const { return FDockOrder; }
  void SetDockOrder(int order);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TdxScene* FScene;
  TvxLayout* FRoot;
  TvxAlign FAlign;
  QSizeF FWanted;
  int FDockOrder = 0;
};

enum TdxQuality { dxLowQuality, dxHighQuality, dxSuperHighQuality };

class QOffscreenSurface;
class QOpenGLContext;

class TdxScene : public QWidget {
  Q_OBJECT

 public:
  explicit TdxScene(QWidget* parent = nullptr);
  ~TdxScene() override;

  TvxColor Fill() const { return FFill; }
  void SetFill(TvxColor c);
  TvxColor Ambient() const { return FAmbient; }
  void SetAmbient(TvxColor c);
  // Low: no multisampling; high 4x, super high 8x where the driver allows it.
  TdxQuality Quality() const { return FQuality; }
  void SetQuality(TdxQuality q);
  // Samples of the last drawn frame (0 without multisampling).
  int Samples() const { return FSamples; }
  static int WantedSamples(TdxQuality q);

  TdxCamera* Camera() const { return FCamera; }
  void SetCamera(TdxCamera* camera);

  // The first root object: it receives what no hit-testable object takes.
  TdxVisualObject* Root() const;
  std::vector<TdxVisualObject*> RootObjects() const;
  std::vector<TdxGUIObjectLayer*> HudLayers() const;
  // Docks the visible HUD layers to the edges (see vxDock).
  void RealignHud();

  QMatrix4x4 ViewMatrix() const;
  QMatrix4x4 ProjectionMatrix() const;
  // A world point in scene pixels; false when it lies behind the camera.
  bool Project(const TdxVector& world, QPointF& pixel) const;
  // The pointer ray through a scene pixel, in world coordinates.
  void PixelRay(const QPointF& pixel, TdxVector& rayPos, TdxVector& rayDir) const;
  // Where the ray through a scene pixel meets the layer's front or back, in
  // pixels of its 2D content; false when it misses the layer.
  bool LayerContentPoint(const TdxObjectLayer& layer, const QPointF& pixel, QPointF& content) const;

  // Repaints the part of the window the layer covers (its content changed).
  void UpdateLayer(const TdxObjectLayer* layer);

  // True while the scene draws a frame (read from any thread).
  bool Drawing() const { return FDrawing.load(); }
  // Whether frames are drawn by the OpenGL 3.3 core renderer; otherwise the
  // painter draws them (contexts below 3.3 core, or SetPainterRendering).
  bool UsesOpenGL() const { return FGLReady && !FPainterOnly; }
  void SetPainterRendering(bool on);
  // Frames drawn so far.
  quint64 FrameCount() const { return FFrames; }
  // Draws a frame now and returns it (premultiplied, device pixels).
  QImage grabFramebuffer();

 signals:
  // After each frame is drawn (before it reaches the window).
  void FrameDrawn();
  // After a frame drawn for the window has been handed to the window system.
  void FrameShown();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  struct TRenderer;
  friend class TdxGUIObjectLayer;

  TdxVisualObject* PickObject(const QPointF& pixel) const;
  bool OverHud(const QPointF& pixel) const;
  // The window pixels the layer covers; the whole scene when a corner lies
  // behind the camera.
  QRect LayerRect(const TdxObjectLayer* layer) const;
  void CollectLayers(TdxVisualObject* obj, std::vector<TdxObjectLayer*>& out) const;
  void InitGL();
  void ReleaseGL();
  // Draws the scene at the painter's origin, `size` device pixels, of which
  // the pixels outside `dirty` may be left out.
  void DrawFrame(QPainter& painter, const QSize& size, const QRect& dirty);
  QSize FrameSize() const;
  void PaintWithPainter(QPainter& p, const std::vector<TdxObjectLayer*>& layers);

  std::unique_ptr<QOpenGLContext> FContext;
  std::unique_ptr<QOffscreenSurface> FSurface;
  std::unique_ptr<TRenderer> FRenderer;
  QImage FFrame;  // the last frame read back from OpenGL
  TvxColor FFill = 0xFF1F07B5;
  TvxColor FAmbient = 0xFF202020;
  TdxQuality FQuality = dxLowQuality;
  int FSamples = 0;
  QPointer<TdxCamera> FCamera;
  QPointer<TdxVisualObject> FCaptured;  // the object holding the pointer during a press
  QPointer<TdxVisualObject> FPressedOn;
  std::atomic<bool> FDrawing{false};
  bool FGLReady = false;
  bool FPainterOnly = false;
  quint64 FFrames = 0;
  int FHudCounter = 0;
};
