// 2D visuals of the scene: the control base (float geometry, docking,
// rotation, opacity, effect children), layouts, the image, vector paths and
// the effect base. The same classes serve inside HUD layers (as shown widgets)
// and as the 2D content of a 3D object layer (painted off screen into the
// layer's texture).
#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/scene/vx_bitmap.h"
#include "platform/scene/vx_types.h"

class TvxEffect;
class TvxControl;

using TvxCanvas = QPainter;
// An event binding with only the sender, like a change or click notification.
using TvxNotifyEvent = std::function<void(QObject* sender)>;

// An effect result: a texture of the scene's OpenGL share group (owned by
// the effect that made it, valid until that effect runs again or goes), or
// else a bitmap.
struct TvxEffectResult {
  unsigned Texture = 0;
  const TvxBitmap* Bitmap = nullptr;
  int Width = 0, Height = 0;
};

// A control's effect result that the host draws over the rest of the content
// instead of having it painted in: where it lands (content pixels) and with
// what opacity.
struct TvxOverlay {
  TvxEffectResult Result;
  QRectF Rect;
  float Opacity = 1;
};

// Whatever shows a tree of controls off screen (a 3D object layer) and must
// be told when their appearance changes.
class TvxContentHost {
 public:
  virtual ~TvxContentHost() = default;
  virtual void ContentChanged() = 0;
  // The control's effects must run again over an unchanged picture.
  virtual void EffectsChanged(TvxControl* /*control*/) { ContentChanged(); }
  // While the content is painted: whether the control may hand its effect
  // result over (PlaceOverlay) instead of painting it.
  virtual bool TakesOverlay(const TvxControl* /*control*/) const { return false; }
  virtual void PlaceOverlay(TvxControl* /*control*/, const TvxOverlay& /*overlay*/) {}
};

class TvxControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(float Opacity READ Opacity WRITE SetOpacity)
  Q_PROPERTY(float RotationAngle READ RotationAngle WRITE SetRotationAngle)

 public:
  explicit TvxControl(QWidget* parent = nullptr);
  ~TvxControl() override;

  // Geometry in pixels of the container, before rotation (the control turns
  // about its centre). The widget's own geometry is the rotated bounds.
  QPointF Position() const { return FPosition; }
  QSizeF Size() const { return FSize; }
  void SetPosition(float x, float y);
  void SetSize(float width, float height);
  void SetBounds(float x, float y, float width, float height);
  float RotationAngle() const { return FRotation; }
  void SetRotationAngle(float degrees);
  TvxAlign Align() const { return FAlign; }
  void SetAlign(TvxAlign align);

  float Opacity() const { return FOpacity; }
  void SetOpacity(float opacity);  // clamped to 0..1
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool on);
  int Tag() const { return FTag; }
  void SetTag(int tag) { FTag = tag; }

  // Effect children in child order, and the enabled ones.
  std::vector<TvxEffect*> Effects() const;
  std::vector<TvxEffect*> EnabledEffects() const;
  // Marks the effects for re-processing and repaints: the picture may have
  // changed too.
  void UpdateEffects();
  // Marks the effects for re-processing over the same picture (an effect's
  // values changed) and repaints.
  void UpdateEffectValues();
  bool EffectsMarked() const { return FEffectsMarked; }
  // The last effect result (the object's effect bitmap).
  const TvxBitmap& EffectBitmap() const { return FEffectBitmap; }

  // Asks for a repaint; safe from any thread (other threads post it). A
  // repaint re-processes the effects: the picture may have changed.
  void Repaint();

  // Paints the control at the painter's origin in unrotated coordinates,
  // following the effect rule: with enabled effects the control is painted
  // into the effect bitmap, the effects run over it in child order and the
  // result is drawn in its place with the control's opacity; while nothing
  // changed the last result is drawn again.
  // `children`: also paint child widgets (off screen, where Qt does not).
  void PaintTo(QPainter& painter, bool children = false);

  // Places docked children (see vxDock), then applies their geometry.
  void Realign();
  // Maps a point of the widget to the control's unrotated coordinates.
  QPointF MapToLocal(const QPointF& widgetPoint) const;

  void SetContentHost(TvxContentHost* host) { FContentHost = host; }
  TvxContentHost* ContentHost() const;
  // For a host that drew this control's effect result as an overlay: runs
  // marked effects again and gives the new result. False when the overlay
  // no longer fits (no effects, another place): the host repaints instead.
  bool RefreshOverlay(TvxEffectResult& result);

 protected:
  // The control's own look, in unrotated coordinates (0,0)-(Size).
  virtual void PaintContent(QPainter& painter);
  // Held while the control is painted and its effects run (a picture that
  // other threads write); none by default.
  virtual QMutex* PaintLock() { return nullptr; }
  // The picture behind the control changed: drop what was derived from it.
  virtual void Invalidate() {}
  void RequestPaint();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Showing or hiding a docked control re-docks its container.
  bool event(QEvent* event) override;
  void ApplyGeometry();
  void ChildRealign();

 private:
  void RunEffects(const std::vector<TvxEffect*>& effects, bool children, bool toTexture);
  void PaintSource(const QRectF& rect, bool children);
  void PaintPlain(QPainter& painter, bool children);
  void PaintEffectResult(QPainter& painter, const std::vector<TvxEffect*>& effects, bool children);
  bool OverlayAllowed(const QPainter& painter, const std::vector<TvxEffect*>& effects) const;
  QPointF EffectOffset(const std::vector<TvxEffect*>& effects) const;

  QPointF FPosition;
  QSizeF FSize{100, 100};
  float FRotation = 0;
  TvxAlign FAlign = vaNone;
  float FOpacity = 1;
  bool FHitTest = true;
  int FTag = 0;
  bool FEffectsMarked = true;
  bool FSourceMarked = true;  // the picture under the effects must be painted again
  bool FEffectChildren = false;
  TvxBitmap FSource;  // the control painted plain, the effects' input
  TvxBitmap FEffectBitmap;
  TvxEffectResult FResult;  // FEffectBitmap's, or a texture
  QRectF FEffectRect;
  QPointF FOverlayOffset;  // where the last overlay's result was drawn
  bool FUpdatingGeometry = false;
  TvxContentHost* FContentHost = nullptr;  // not owned
};

// A container for other controls; it draws nothing itself.
class TvxLayout : public TvxControl {
  Q_OBJECT
 public:
  explicit TvxLayout(QWidget* parent = nullptr);
};

// How an image's bitmap fills the image's area.
enum TvxImageWrap { vgImageOriginal = 0, vgImageFit = 1, vgImageStretch = 2, vgImageTile = 3 };

// Where the bitmap lands in an area of the given size for each wrap mode but
// Tile (Tile repeats it at its own size from the top-left corner).
QRectF vxImageRect(TvxImageWrap wrap, int bitmapWidth, int bitmapHeight, const QSizeF& area);

class TvxImage : public TvxControl {
  Q_OBJECT
 public:
  explicit TvxImage(QWidget* parent = nullptr);

  // The picture shown. After changing its pixels, call Repaint(). Threads
  // other than the UI thread hold BitmapMutex() while they write it; the
  // scene holds it while it reads the bitmap.
  TvxBitmap& Bitmap() { return FBitmap; }
  QMutex& BitmapMutex() { return FBitmapMutex; }

  TvxImageWrap WrapMode() const { return FWrap; }
  void SetWrapMode(TvxImageWrap mode);  // repaints

 protected:
  void PaintContent(QPainter& painter) override;
  QMutex* PaintLock() override { return &FBitmapMutex; }
  void Invalidate() override { FScaled = QImage(); }

 private:
  TvxBitmap FBitmap;
  QMutex FBitmapMutex;
  TvxImageWrap FWrap = vgImageFit;
  QImage FScaled;  // the bitmap at its drawn size, while that differs from its own
};

// A vector glyph: a path filled with one colour, scaled to fit its box
// (aspect kept, centred). Not hit-testable.
class TvxPath : public TvxControl {
  Q_OBJECT
 public:
  explicit TvxPath(QWidget* parent = nullptr);
  void SetData(const QPainterPath& path);
  const QPainterPath& Data() const { return FData; }
  void SetFill(TvxColor color);
  TvxColor Fill() const { return FFill; }

 protected:
  void PaintContent(QPainter& painter) override;

 private:
  QPainterPath FData;
  TvxColor FFill = 0xFFFFFFFF;
};

// The effect base: a child of a control that the scene runs over the
// control's rendering whenever it paints it with effects marked.
class TvxEffect : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

 public:
  Q_INVOKABLE explicit TvxEffect(QObject* owner = nullptr);
  ~TvxEffect() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);  // re-processes the owner's effects
  // When an enabled effect has it, the result is drawn in place of the
  // control and the control is not painted on top.
  bool DisablePaint() const { return FDisablePaint; }
  void SetDisablePaint(bool on) { FDisablePaint = on; }

  // The effect's bounds for the control's bounds (default: unchanged).
  virtual QRectF GetRect(const QRectF& bounds);
  // Where the result is drawn relative to the effect bounds (default: 0, 0).
  virtual QPointF GetOffset();
  // Turns `visual` (the control's rendering) into the effect's result.
  virtual void ProcessEffect(TvxCanvas* canvas, TvxBitmap* visual, float data);
  // The same with the result left in a texture of the scene's OpenGL share
  // group; false (nothing done) where the effect cannot: the control then
  // runs ProcessEffect. `visual` may be kept on the GPU while its Version()
  // holds.
  virtual bool ProcessEffectToTexture(const TvxBitmap& visual, TvxEffectResult& result);

  // Marks the owning control's effects for re-processing and repaints it.
  void UpdateParentEffects();
  TvxControl* ParentVisual() const;

 private:
  bool FEnabled = true;
  bool FDisablePaint = false;
};

// How errors raised while painting (an effect failing) are shown: by default
// the standard error box, posted to the event loop, one at a time. Tests and
// tools may replace it.
void vxSetErrorHandler(std::function<void(const QString&)> handler);
void vxReportError(const QString& message);
