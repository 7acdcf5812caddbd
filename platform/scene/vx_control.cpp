/*
 * Implements the 2D control tree on top of QWidget. Each control keeps a float position, size and
 * rotation, sets its widget to the rotated bounding box, and docks aligned children through
 * vxDock. Below a control that has a content host, painting is requested from that host; elsewhere
 * it comes from Qt paint events. Child TvxEffect objects turn the painted picture into a result,
 * on the CPU in a bitmap or, for one effect, possibly on the GPU, which a host may then draw as an
 * overlay.
 */
#include "platform/scene/vx_control.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <exception>

// ---------------------------------------------------------------------------
// Errors raised while painting

namespace {
// A function-local static, so a handler can be set before anything else here runs; while it is
// empty, errors go to ShowErrorBox.
std::function<void(const QString&)>& ErrorHandler() {
  static std::function<void(const QString&)> handler;
  return handler;
}

void ShowErrorBox(const QString& message) {
  // Without a QApplication no message box can be shown, so the text goes to stderr.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return;
  }
  // Painting goes on every frame: one box at a time, shown from the event loop.
  static bool showing = false;
  if (showing) return;
  showing = true;
  // Deferred to the event loop so the modal box never opens inside a paint; the flag clears only
  // after the box is closed, and messages arriving meanwhile are dropped.
  QTimer::singleShot(0, qApp, [message] {
    QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                          message);
    showing = false;
  });
}
}  // namespace

void vxSetErrorHandler(std::function<void(const QString&)> handler) {
  ErrorHandler() = std::move(handler);
}

void vxReportError(const QString& message) {
  if (ErrorHandler())
    ErrorHandler()(message);
  else
    ShowErrorBox(message);
}

// ---------------------------------------------------------------------------
// Control

TvxControl::TvxControl(QWidget* parent) : QWidget(parent) { ApplyGeometry(); }

TvxControl::~TvxControl() = default;

void TvxControl::SetPosition(float x, float y) { SetBounds(x, y, float(FSize.width()), float(FSize.height())); }

void TvxControl::SetSize(float width, float height) {
  SetBounds(float(FPosition.x()), float(FPosition.y()), width, height);
}

// For a docked control inside another control, the parent's Realign recomputes position and size,
// so the values stored here only feed vxDock; other controls apply them directly. Negative sizes
// become 0.
void TvxControl::SetBounds(float x, float y, float width, float height) {
  FPosition = QPointF(x, y);
  FSize = QSizeF(std::max(0.f, width), std::max(0.f, height));
  if (FAlign != vaNone)
    if (auto* p = qobject_cast<TvxControl*>(parentWidget())) {
      p->Realign();
      return;
    }
  ApplyGeometry();
}

void TvxControl::SetRotationAngle(float degrees) {
  FRotation = degrees;
  ApplyGeometry();
}

// The parent must redock, because the new alignment changes the space left to every sibling.
void TvxControl::SetAlign(TvxAlign align) {
  FAlign = align;
  ChildRealign();
}

void TvxControl::SetOpacity(float opacity) {
  opacity = std::clamp(opacity, 0.f, 1.f);
  if (opacity == FOpacity) return;
  FOpacity = opacity;
  RequestPaint();
}

void TvxControl::SetHitTest(bool on) {
  FHitTest = on;
  setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void TvxControl::ApplyGeometry() {
  // The widget covers the control's rotated bounds.
  const QRectF r(FPosition, FSize);
  // Example: a 100 x 50 control at (0, 0) rotated 90 degrees turns about (50, 25), so the widget
  // becomes 50 x 100 at (25, -25).
  QTransform t;
  t.translate(r.center().x(), r.center().y());
  t.rotate(FRotation);
  t.translate(-r.center().x(), -r.center().y());
  const QRectF b = t.mapRect(r);
  // The flag keeps resizeEvent from taking the bounding-box size as the control's own size.
  FUpdatingGeometry = true;
  setGeometry(QRect(qRound(b.x()), qRound(b.y()), qRound(b.width()), qRound(b.height())));
  FUpdatingGeometry = false;
  // Widgets that are never shown (2D content of a 3D layer) get no resize
  // events: dock their children here.
  Invalidate();
  FEffectsMarked = FSourceMarked = true;
  Realign();
  RequestPaint();
}

QPointF TvxControl::MapToLocal(const QPointF& p) const {
  // Widget point -> unrotated control point (inverse of the paint transform).
  QTransform t;
  t.translate(width() / 2.0, height() / 2.0);
  t.rotate(FRotation);
  t.translate(-FSize.width() / 2.0, -FSize.height() / 2.0);
  return t.inverted().map(p);
}

void TvxControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Sized from outside (a layout root sized by its owner): take the size over.
  if (!FUpdatingGeometry && FRotation == 0) {
    FSize = QSizeF(width(), height());
    FPosition = QPointF(x(), y());
  }
  Invalidate();
  FEffectsMarked = FSourceMarked = true;
  Realign();
}

bool TvxControl::event(QEvent* e) {
  // Showing or hiding a docked control changes the room its siblings get, since vxDock receives
  // each child's visibility.
  if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) &&
      FAlign != vaNone)
    ChildRealign();
  if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) RequestPaint();
  return QWidget::event(e);
}

void TvxControl::ChildRealign() {
  if (auto* p = qobject_cast<TvxControl*>(parentWidget()))
    p->Realign();
  else
    ApplyGeometry();
}

void TvxControl::Realign() {
  std::vector<TvxControl*> docked;
  std::vector<TvxDockItem> items;
  for (QObject* o : children()) {
    auto* c = qobject_cast<TvxControl*>(o);
    if (!c || c->FAlign == vaNone) continue;
    docked.push_back(c);
    items.push_back({c->FAlign, QRectF(c->FPosition, c->FSize), c->isVisibleTo(this)});
  }
  if (docked.empty()) return;
  vxDock(QRectF(QPointF(0, 0), FSize), items);
  for (size_t i = 0; i < docked.size(); ++i) {
    // Hidden children keep their stored geometry; only visible ones take the rectangles vxDock
    // left in items.
    if (!items[i].Visible) continue;
    docked[i]->FPosition = items[i].Rect.topLeft();
    docked[i]->FSize = items[i].Rect.size();
    docked[i]->ApplyGeometry();
  }
}

std::vector<TvxEffect*> TvxControl::Effects() const {
  std::vector<TvxEffect*> out;
  for (QObject* o : children())
    if (auto* e = qobject_cast<TvxEffect*>(o)) out.push_back(e);
  return out;
}

std::vector<TvxEffect*> TvxControl::EnabledEffects() const {
  std::vector<TvxEffect*> out;
  for (TvxEffect* e : Effects())
    if (e->Enabled()) out.push_back(e);
  return out;
}

// The rest of a layer's content stays: a host drawing this control's result
// itself needs only the new one.
void TvxControl::UpdateEffects() {
  FSourceMarked = true;
  UpdateEffectValues();
}

void TvxControl::UpdateEffectValues() {
  FEffectsMarked = true;
  // Under a content host, the host is told which control changed; a plain widget just schedules a
  // paint event.
  if (TvxContentHost* host = ContentHost())
    host->EffectsChanged(this);
  else
    update();
}

void TvxControl::Repaint() {
  // When called from another thread, the work is queued to the control's own thread.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(this, [this] { Repaint(); }, Qt::QueuedConnection);
    return;
  }
  Invalidate();
  UpdateEffects();
}

TvxContentHost* TvxControl::ContentHost() const {
  for (const QWidget* w = this; w; w = w->parentWidget())
    if (auto* c = qobject_cast<const TvxControl*>(w); c && c->FContentHost) return c->FContentHost;
  return nullptr;
}

void TvxControl::RequestPaint() {
  if (TvxContentHost* host = ContentHost())
    host->ContentChanged();
  else
    update();
}

void TvxControl::PaintContent(QPainter&) {}

void TvxControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Unrotated control coordinates about the widget's centre.
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(FRotation);
  p.translate(-FSize.width() / 2.0, -FSize.height() / 2.0);
  PaintTo(p, false);
}

void TvxControl::PaintPlain(QPainter& painter, bool children) {
  PaintContent(painter);
  if (!children) return;
  // Children are painted in child order, later ones on top; each TvxControl child is rotated about
  // its own centre, and other widgets are rendered by Qt.
  for (QObject* o : this->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->isVisibleTo(this)) continue;
    if (auto* c = qobject_cast<TvxControl*>(w)) {
      painter.save();
      const QRectF r(c->FPosition, c->FSize);
      painter.translate(r.center());
      painter.rotate(c->FRotation);
      painter.translate(-r.width() / 2.0, -r.height() / 2.0);
      c->PaintTo(painter, true);
      painter.restore();
    } else {
      w->render(&painter, painter.transform().map(w->pos()), QRegion(),
                QWidget::DrawChildren);
    }
  }
}

// The picture under the effects is painted only when it changed: while only
// the effects' values change, a device may keep it.
void TvxControl::PaintSource(const QRectF& r, bool children) {
  // The size is rounded up, so a 10.2 x 6 rectangle gets an 11 x 6 bitmap.
  FSource.SetSize(int(std::ceil(r.width())), int(std::ceil(r.height())));
  // Clearing is needed because SetSize keeps the old pixels when the size is unchanged.
  FSource.Clear(0);
  if (!FSource.IsEmpty()) {
    QImage img = FSource.Image();
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-r.topLeft());
    PaintPlain(p, children);
  }
  FSourceMarked = false;
}

// `toTexture`: one effect may leave its result on the GPU.
void TvxControl::RunEffects(const std::vector<TvxEffect*>& effects, bool children, bool toTexture) {
  QRectF r(QPointF(0, 0), FSize);
  // Each effect may grow the rectangle in turn, starting from the control's own bounds.
  for (TvxEffect* e : effects) r = e->GetRect(r);
  // The source is repainted only when it is marked, or when the rectangle or the children flag
  // differ from the last run.
  if (FSourceMarked || r != FEffectRect || children != FEffectChildren) PaintSource(r, children);
  FEffectRect = r;
  FEffectChildren = children;
  FEffectsMarked = false;
  try {
    if (toTexture && effects.size() == 1 && !FSource.IsEmpty() &&
        effects.front()->ProcessEffectToTexture(FSource, FResult))
      return;
  } catch (const std::exception& ex) {
    vxReportError(QString::fromUtf8(ex.what()));
    FEffectBitmap.Assign(FSource);  // the picture stays
    FResult = {0, &FEffectBitmap, FEffectBitmap.Width(), FEffectBitmap.Height()};
    return;
  }
  FEffectBitmap.Assign(FSource);
  FResult = {0, &FEffectBitmap, FEffectBitmap.Width(), FEffectBitmap.Height()};
  // Effects work in place on one bitmap, each on the previous one's output; one that throws stops
  // the rest, and the partial result is kept.
  for (TvxEffect* e : effects) {
    try {
      e->ProcessEffect(nullptr, &FEffectBitmap, 0);
    } catch (const std::exception& ex) {
      vxReportError(QString::fromUtf8(ex.what()));
      break;
    }
  }
  FResult.Width = FEffectBitmap.Width();
  FResult.Height = FEffectBitmap.Height();
}

QPointF TvxControl::EffectOffset(const std::vector<TvxEffect*>& effects) const {
  QPointF offset = FEffectRect.topLeft();
  for (TvxEffect* e : effects) offset += e->GetOffset();
  return offset;
}

// The host draws the result itself only where nothing of this control is
// painted over it and the painter merely moves and scales.
bool TvxControl::OverlayAllowed(const QPainter& painter,
                                const std::vector<TvxEffect*>& effects) const {
  const TvxContentHost* host = ContentHost();
  // Only translation and scaling pass; a rotated or sheared painter needs the result drawn by the
  // painter.
  if (!host || !host->TakesOverlay(this) || painter.transform().type() > QTransform::TxScale)
    return false;
  for (TvxEffect* e : effects)
    if (!e->DisablePaint()) return false;
  return true;
}

void TvxControl::PaintEffectResult(QPainter& painter, const std::vector<TvxEffect*>& effects,
                                   bool children) {
  const bool overlay = OverlayAllowed(painter, effects);
  // A result left on the GPU is of no use to a painter: make it here.
  if (FResult.Texture && !overlay) FEffectsMarked = true;
  if (FEffectsMarked) RunEffects(effects, children, overlay);
  const QPointF offset = EffectOffset(effects);
  if (overlay) {
    FOverlayOffset = offset;
    const QRectF at(offset, QSizeF(FResult.Width, FResult.Height));
    // The host gets the result, its rectangle mapped to the painter's device coordinates, and the
    // current opacity; the painter itself draws nothing.
    ContentHost()->PlaceOverlay(this, {FResult, painter.transform().mapRect(at),
                                       float(painter.opacity())});
    return;
  }
  if (!FEffectBitmap.IsEmpty()) painter.drawImage(offset, FEffectBitmap.ConstImage());
}

bool TvxControl::RefreshOverlay(TvxEffectResult& result) {
  // Holds the same lock as PaintTo, so a refresh and a paint do not run the effects at the same
  // time.
  QMutexLocker guard(PaintLock());
  const std::vector<TvxEffect*> effects = EnabledEffects();
  if (effects.empty() || !ContentHost() || !ContentHost()->TakesOverlay(this)) return false;
  const QSize before(FResult.Width, FResult.Height);
  if (FEffectsMarked) RunEffects(effects, FEffectChildren, true);
  // A moved or resized result cannot be refreshed in place; false tells the caller that the placed
  // overlay no longer fits.
  if (EffectOffset(effects) != FOverlayOffset || QSize(FResult.Width, FResult.Height) != before)
    return false;
  result = FResult;
  return true;
}

void TvxControl::PaintTo(QPainter& painter, bool children) {
  QMutex* lock = PaintLock();
  QMutexLocker guard(lock);
  const std::vector<TvxEffect*> effects = EnabledEffects();
  painter.save();
  // Opacity multiplies down the tree: 0.5 inside 0.5 paints at 0.25.
  painter.setOpacity(painter.opacity() * FOpacity);
  if (effects.empty()) {
    PaintPlain(painter, children);
  } else {
    PaintEffectResult(painter, effects, children);
    bool paintOnTop = true;
    // The plain content goes on top of the result unless any effect disables painting.
    for (TvxEffect* e : effects) paintOnTop = paintOnTop && !e->DisablePaint();
    if (paintOnTop) PaintPlain(painter, children);
  }
  painter.restore();
}

// ---------------------------------------------------------------------------
// Layout

TvxLayout::TvxLayout(QWidget* parent) : TvxControl(parent) {}

// ---------------------------------------------------------------------------
// Image

QRectF vxImageRect(TvxImageWrap wrap, int bw, int bh, const QSizeF& area) {
  const double aw = area.width(), ah = area.height();
  switch (wrap) {
    case vgImageStretch:
      return QRectF(0, 0, aw, ah);
    case vgImageFit: {
      double w = bw, h = bh;
      if (bw > aw || bh > ah) {
        // Example: 1000 x 500 in 531 x 291 gives k = 0.531 and a 531 x 266 picture, placed at (0,
        // 12).
        const double k = std::min(aw / bw, ah / bh);
        w = std::max(1.0, std::round(bw * k));
        h = std::max(1.0, std::round(bh * k));
      }
      return QRectF(std::floor((aw - w) / 2), std::floor((ah - h) / 2), w, h);
    }
    case vgImageOriginal:
    case vgImageTile:
      break;
  }
  return QRectF(0, 0, bw, bh);
}

TvxImage::TvxImage(QWidget* parent) : TvxControl(parent) {}

void TvxImage::SetWrapMode(TvxImageWrap mode) {
  if (mode < vgImageOriginal || mode > vgImageTile || mode == FWrap) return;
  FWrap = mode;
  Repaint();
}

void TvxImage::PaintContent(QPainter& painter) {
  if (FBitmap.IsEmpty()) return;
  const QSizeF area = Size();
  const QImage source = FBitmap.ConstImage();
  painter.save();
  painter.setClipRect(QRectF(QPointF(0, 0), area), Qt::IntersectClip);
  if (FWrap == vgImageTile) {
    for (int y = 0; y < area.height(); y += FBitmap.Height())
      for (int x = 0; x < area.width(); x += FBitmap.Width()) painter.drawImage(QPoint(x, y), source);
  } else {
    const QRectF r = vxImageRect(FWrap, FBitmap.Width(), FBitmap.Height(), area);
    const QSize drawn(int(r.width()), int(r.height()));
    if (drawn == source.size()) {
      painter.drawImage(r.topLeft(), source);
    } else {
      // Scaling a large picture smoothly is slow: do it once per picture and size.
      if (FScaled.size() != drawn)
        FScaled = source.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      painter.drawImage(r.topLeft(), FScaled);
    }
  }
  painter.restore();
}

// ---------------------------------------------------------------------------
// Path

TvxPath::TvxPath(QWidget* parent) : TvxControl(parent) { SetHitTest(false); }

void TvxPath::SetData(const QPainterPath& path) {
  FData = path;
  RequestPaint();
}

void TvxPath::SetFill(TvxColor color) {
  FFill = color;
  RequestPaint();
}

void TvxPath::PaintContent(QPainter& painter) {
  const QRectF b = FData.boundingRect();
  // A path with no area, such as a single horizontal line, draws nothing; this also keeps the
  // divisions below off zero.
  if (b.isEmpty()) return;
  // The path's bounds are scaled evenly to fit and then centred: bounds of 10 x 20 in 100 x 100
  // give k = 5, a 50 x 100 shape offset 25 to the right.
  const double k = std::min(Size().width() / b.width(), Size().height() / b.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate((Size().width() - b.width() * k) / 2, (Size().height() - b.height() * k) / 2);
  painter.scale(k, k);
  painter.translate(-b.topLeft());
  painter.fillPath(FData, QColor::fromRgba(FFill));
  painter.restore();
}

// ---------------------------------------------------------------------------
// Effect base

// A new or departing effect changes what its owner shows.
TvxEffect::TvxEffect(QObject* owner) : QObject(owner) { UpdateParentEffects(); }

TvxEffect::~TvxEffect() { UpdateParentEffects(); }

void TvxEffect::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  UpdateParentEffects();
}

QRectF TvxEffect::GetRect(const QRectF& bounds) { return bounds; }

QPointF TvxEffect::GetOffset() { return QPointF(0, 0); }

void TvxEffect::ProcessEffect(TvxCanvas*, TvxBitmap*, float) {}

bool TvxEffect::ProcessEffectToTexture(const TvxBitmap&, TvxEffectResult&) { return false; }

TvxControl* TvxEffect::ParentVisual() const { return qobject_cast<TvxControl*>(parent()); }

void TvxEffect::UpdateParentEffects() {
  if (TvxControl* v = ParentVisual()) v->UpdateEffectValues();
}
