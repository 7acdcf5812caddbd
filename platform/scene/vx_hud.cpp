/*
 * Implements the HUD controls on top of TvxControl. Each control draws itself in PaintContent, in
 * unrotated coordinates, and calls RequestPaint whenever its state changes. Setters clamp or check
 * their input first and call the OnChange binding only when the value really changes; the combo
 * box is the exception and reports on every set or pick. The track bar maps the pointer through
 * MapToLocal, so a rotated bar still follows the pointer. The compound track bar is built from
 * three child controls and passes its track bar's change on. The colour box builds a new popup
 * frame each time it opens and lets Qt delete it on close.
 */
#include "platform/scene/vx_hud.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

// ---------------------------------------------------------------------------
// Look

namespace vxHud {
// The style hint lets Qt fall back to a sans-serif face when the named family is not installed.
QFont Font(int pixelSize, bool bold) {
  QFont f(QStringLiteral("Tahoma"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}
QColor Text() { return QColor(235, 238, 242); }
QColor Panel() { return QColor(16, 18, 24, 170); }
QColor Frame() { return QColor(255, 255, 255, 70); }
QColor Accent() { return QColor(86, 156, 255); }

// The colours repeat the values of Text, Frame and Accent. The #vxColorPopup selector matches the
// object name that DropDown gives its popup frame.
QString StyleSheet() {
  return QStringLiteral(
      "QComboBox { background: rgba(28,30,38,210); color: rgb(235,238,242);"
      " border: 1px solid rgba(255,255,255,70); border-radius: 4px; padding: 0px 6px; }"
      "QComboBox:hover { border-color: rgba(86,156,255,200); }"
      "QComboBox QAbstractItemView { background: rgba(20,22,28,240); color: rgb(235,238,242);"
      " border: 1px solid rgba(255,255,255,60); selection-background-color: rgba(86,156,255,190);"
      " outline: 0px; }"
      "QFrame#vxColorPopup { background: rgb(24,26,32); border: 1px solid rgba(255,255,255,80); }"
      "QLineEdit { background: rgba(40,42,50,230); color: rgb(235,238,242);"
      " border: 1px solid rgba(255,255,255,60); border-radius: 3px; padding: 1px 4px; }");
}
}  // namespace vxHud

namespace {
void DrawText(QPainter& p, const QRectF& r, Qt::Alignment align, const QString& text,
              const QFont& font) {
  // Saving and restoring keeps the font and pen from leaking into the caller's painter state.
  p.save();
  p.setFont(font);
  p.setPen(vxHud::Text());
  p.drawText(r, int(align), text);
  p.restore();
}
}  // namespace

// ---------------------------------------------------------------------------
// Track bar

TvxHudTrackBar::TvxHudTrackBar(QWidget* parent) : TvxControl(parent) {
  SetSize(100, 15);
  setCursor(Qt::PointingHandCursor);
}

// The upper bound is Max minus ViewportSize, but never below Min. Example: range 0..10 with
// viewport 4 gives hi 6, so 8 becomes 6; with viewport 20, hi is 0 and every value becomes 0. NaN
// needs its own check because std::clamp hands NaN back unchanged.
float TvxHudTrackBar::Clamped(float v) const {
  const float hi = std::max(FMin, FMax - FViewportSize);
  if (std::isnan(v)) return FMin;
  return std::clamp(v, FMin, hi);
}

// Max is pushed up to the new Min when needed. SetMax does the opposite and pulls Min down: on
// range 0..1, SetMax(-2) gives -2..-2.
void TvxHudTrackBar::SetMin(float v) { SetRange(v, std::max(v, FMax)); }
void TvxHudTrackBar::SetMax(float v) { SetRange(std::min(FMin, v), v); }

void TvxHudTrackBar::SetRange(float min, float max) {
  FMin = min;
  // The range is never inverted, so Clamped always gets lo <= hi.
  FMax = std::max(min, max);
  FValue = Clamped(FValue);  // silently: a range change reports nothing
  RequestPaint();
}

void TvxHudTrackBar::SetViewportSize(float v) {
  FViewportSize = std::max(0.f, v);
  FValue = Clamped(FValue);
  RequestPaint();
}

void TvxHudTrackBar::SetValue(float v) {
  // The value is clamped before the comparison. An out-of-range request that clamps to the current
  // value therefore reports nothing.
  v = Clamped(v);
  if (v == FValue) return;
  FValue = v;
  RequestPaint();
  if (OnChange) OnChange(this);
}

// The thumb is a circle of diameter height minus 3 (at least 8) that travels over the width minus
// one diameter. During an untracked drag it shows the pending value. Example: 100x15, range 0..1,
// value 0.5 gives d 12, span 88 and a thumb at (44, 1.5).
QRectF TvxHudTrackBar::ThumbRect() const {
  const double h = Size().height();
  const double d = std::max(8.0, h - 3);
  const double span = std::max(0.0, Size().width() - d);
  const float hi = std::max(FMin, FMax - FViewportSize);
  const float shown = FDragging && !FTracking ? FPendingValue : FValue;
  const double t = hi > FMin ? (shown - FMin) / (hi - FMin) : 0.0;
  return QRectF(t * span, (h - d) / 2, d, d);
}

// The pointer is first taken into unrotated coordinates, so an upright bar works too. The thumb
// centre is placed under it. Example: x 50, d 12, span 88 gives t 0.5. A span of at least 1 avoids
// dividing by zero on a bar narrower than its thumb.
float TvxHudTrackBar::ValueAt(const QPointF& widgetPoint) const {
  const QPointF p = MapToLocal(widgetPoint);
  const double d = ThumbRect().width();
  const double span = std::max(1.0, Size().width() - d);
  const double t = std::clamp((p.x() - d / 2) / span, 0.0, 1.0);
  const float hi = std::max(FMin, FMax - FViewportSize);
  return Clamped(float(FMin + t * (hi - FMin)));
}

void TvxHudTrackBar::SetFromPointer(const QPointF& widgetPoint) {
  const float v = ValueAt(widgetPoint);
  // With tracking on, every step goes through SetValue and reports. Otherwise only the pending
  // value moves, and ThumbRect shows it.
  if (FTracking) {
    SetValue(v);
  } else {
    FPendingValue = v;
    RequestPaint();
  }
}

void TvxHudTrackBar::PaintContent(QPainter& p) {
  const QRectF thumb = ThumbRect();
  const double h = Size().height();
  // The groove runs between the thumb centres at both ends. Its accent part is filled up to the
  // current thumb centre.
  const QRectF groove(thumb.width() / 2, h / 2 - 2, Size().width() - thumb.width(), 4);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 150));
  p.drawRoundedRect(groove.adjusted(-1, -1, 1, 1), 3, 3);
  p.setBrush(vxHud::Accent());
  p.drawRoundedRect(QRectF(groove.left(), groove.top(), thumb.center().x() - groove.left(), 4), 2, 2);
  QRadialGradient g(thumb.center() - QPointF(thumb.width() / 5, thumb.height() / 5), thumb.width());
  g.setColorAt(0, QColor(250, 250, 252));
  g.setColorAt(1, QColor(150, 155, 165));
  p.setBrush(g);
  p.setPen(QPen(QColor(0, 0, 0, 160), 1));
  p.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
  p.restore();
}

void TvxHudTrackBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  FDragging = true;
  // Seeding the pending value means a release without any move commits the current value, not a
  // stale one.
  FPendingValue = FValue;
  // A press jumps the thumb straight to the pointer.
  SetFromPointer(e->position());
}

void TvxHudTrackBar::mouseMoveEvent(QMouseEvent* e) {
  if (FDragging) SetFromPointer(e->position());
}

void TvxHudTrackBar::mouseReleaseEvent(QMouseEvent* e) {
  if (!FDragging || e->button() != Qt::LeftButton) return;
  FDragging = false;
  // The repaint is needed even with tracking on, because ThumbRect stops showing the pending value
  // once dragging ends.
  if (!FTracking) SetValue(FPendingValue);
  RequestPaint();
}

void TvxHudTrackBar::wheelEvent(QWheelEvent* e) {
  // One wheel notch (120 units) moves one twentieth of Max minus Min, viewport not subtracted:
  // 0.05 on range 0..1. Scrolling down gives negative steps.
  const float step = (FMax - FMin) / 20;
  SetValue(FValue + step * float(e->angleDelta().y()) / 120.f);
  e->accept();
}

// ---------------------------------------------------------------------------
// Label

TvxHudLabel::TvxHudLabel(QWidget* parent) : TvxControl(parent) {
  SetSize(120, 15);
  setFont(vxHud::Font());
  SetHitTest(false);
}

void TvxHudLabel::SetText(const QString& text) {
  FText = text;
  RequestPaint();
}

void TvxHudLabel::SetTextAlign(Qt::Alignment align) {
  FTextAlign = align;
  RequestPaint();
}

void TvxHudLabel::SetPadding(float left, float top, float right, float bottom) {
  FPadding = QMarginsF(left, top, right, bottom);
  RequestPaint();
}

void TvxHudLabel::PaintContent(QPainter& p) {
  // The text is drawn in the control's box minus the padding, in the control's own font.
  DrawText(p, QRectF(QPointF(0, 0), Size()).marginsRemoved(FPadding), FTextAlign, FText, font());
}

// ---------------------------------------------------------------------------
// Compound track bar

TvxCompoundTrackBar::TvxCompoundTrackBar(QWidget* parent)
    : TvxControl(parent),
      FLabel(new TvxHudLabel(this)),
      FTrack(new TvxHudTrackBar(this)),
      FValueLabel(new TvxHudLabel(this)) {
  // The right padding leaves a 5-pixel gap between the caption and the track; the value label gets
  // the same gap on its left.
  FLabel->SetTextAlign(Qt::AlignRight | Qt::AlignVCenter);
  FLabel->SetPadding(0, 0, 5, 0);
  FValueLabel->SetTextAlign(Qt::AlignCenter);
  FValueLabel->SetPadding(5, 0, 0, 0);
  // The value label is updated before the outer binding runs, so a handler already reads the new
  // text. The lambda captures this, which is safe while the track bar stays a child of this
  // control.
  FTrack->OnChange = [this](QObject*) {
    ShowValue();
    if (OnChange) OnChange(this);
  };
  SetSize(288, 20);
  LayoutParts();
  ShowValue();
}

void TvxCompoundTrackBar::SetRange(float min, float max) {
  FTrack->SetRange(min, max);
  // A range change clamps the value without reporting, so the value label has to be refreshed
  // here.
  ShowValue();
}

void TvxCompoundTrackBar::SetDecimals(int decimals) {
  // The number of decimals is kept within 0..6.
  FDecimals = std::clamp(decimals, 0, 6);
  ShowValue();
}

void TvxCompoundTrackBar::SetPartSizes(float labelWidth, float trackWidth, float trackHeight,
                                       float valueWidth) {
  FLabelWidth = labelWidth;
  FTrackWidth = trackWidth;
  FTrackHeight = trackHeight;
  FValueWidth = valueWidth;
  LayoutParts();
}

void TvxCompoundTrackBar::resizeEvent(QResizeEvent* event) {
  TvxControl::resizeEvent(event);
  LayoutParts();
}

// The parts sit left to right at their set widths, whatever the control's width. With the defaults
// they take 278 of its 288 pixels. The track and the value label are centred vertically at the
// track's height: at height 20 and track 15 both start at y 2.5.
void TvxCompoundTrackBar::LayoutParts() {
  const float h = float(Size().height());
  FLabel->SetBounds(0, 0, FLabelWidth, h);
  FTrack->SetBounds(FLabelWidth, (h - FTrackHeight) / 2, FTrackWidth, FTrackHeight);
  FValueLabel->SetBounds(FLabelWidth + FTrackWidth, (h - FTrackHeight) / 2, FValueWidth,
                         FTrackHeight);
}

void TvxCompoundTrackBar::ShowValue() {
  // The default QLocale supplies the user's decimal separator: 0.5 with 2 decimals shows as "0.50"
  // or "0,50".
  FValueLabel->SetText(QLocale().toString(double(FTrack->Value()), 'f', FDecimals));
}

// ---------------------------------------------------------------------------
// Check box

TvxHudCheckBox::TvxHudCheckBox(QWidget* parent) : TvxControl(parent) {
  SetSize(150, 19);
  setFont(vxHud::Font());
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void TvxHudCheckBox::SetText(const QString& text) {
  FText = text;
  RequestPaint();
}

void TvxHudCheckBox::SetIsChecked(bool on) {
  if (on == FChecked) return;
  FChecked = on;
  RequestPaint();
  if (OnChange) OnChange(this);
}

void TvxHudCheckBox::PaintContent(QPainter& p) {
  const double h = Size().height();
  // The 13-pixel box is centred vertically. The 1.5 offset puts its 1-pixel frame on pixel
  // centres. The text starts at x 20.
  const QRectF box(1.5, (h - 13) / 2, 13, 13);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(vxHud::Frame(), 1));
  p.setBrush(QColor(0, 0, 0, 140));
  p.drawRoundedRect(box, 3, 3);
  if (FChecked) {
    QPen tick(vxHud::Accent(), 2.2);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    p.setPen(tick);
    p.drawPolyline(QPolygonF({box.topLeft() + QPointF(3, 6.8), box.topLeft() + QPointF(5.6, 9.6),
                              box.topLeft() + QPointF(10.2, 3.4)}));
  }
  p.restore();
  DrawText(p, QRectF(20, 0, Size().width() - 20, h), Qt::AlignLeft | Qt::AlignVCenter, FText,
           font());
}

void TvxHudCheckBox::mouseReleaseEvent(QMouseEvent* e) {
  // The box toggles only when the release lands inside the control, so a press dragged off and
  // released outside changes nothing.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
    SetIsChecked(!FChecked);
}

void TvxHudCheckBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space)
    SetIsChecked(!FChecked);
  else
    TvxControl::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Combo box

namespace {
// Reports one fixed size for every item of the drop-down list.
class TItemSizeDelegate : public QStyledItemDelegate {
 public:
  TItemSizeDelegate(QObject* parent, QSize size) : QStyledItemDelegate(parent), FSize(size) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return FSize; }

 private:
  QSize FSize;
};
}  // namespace

TvxHudComboBox::TvxHudComboBox(QWidget* parent) : TvxControl(parent), FBox(new QComboBox(this)) {
  SetSize(205, 20);
  setFont(vxHud::Font());
  FBox->setFont(font());
  // A list below the box, 20 items high: the style's own pop-up would show
  // every item over the whole screen.
  FBox->setStyleSheet(vxHud::StyleSheet() + QStringLiteral("QComboBox { combobox-popup: 0; }"));
  FBox->setMaxVisibleItems(20);
  // With no focus on the inner box, it does not take focus away from the HUD when clicked.
  FBox->setFocusPolicy(Qt::NoFocus);
  // A pick reports a change even when the picked item is the current one.
  connect(FBox, &QComboBox::activated, this, [this](int) {
    if (OnChange) OnChange(this);
  });
  // The inner combo box fills the whole control; resizeEvent keeps it that way.
  FBox->setGeometry(rect());
}

void TvxHudComboBox::SetItems(const QStringList& items) {
  FBox->clear();
  FBox->addItems(items);
  // This leaves no item selected. Nothing is reported, because activated fires only on a user
  // pick.
  FBox->setCurrentIndex(-1);
}

void TvxHudComboBox::AddItem(const QString& text) { FBox->addItem(text); }
int TvxHudComboBox::Count() const { return FBox->count(); }
QString TvxHudComboBox::ItemText(int index) const { return FBox->itemText(index); }
int TvxHudComboBox::ItemIndex() const { return FBox->currentIndex(); }

void TvxHudComboBox::SetItemIndex(int index) {
  // Any out-of-range index becomes -1, and the change is reported even when the index stays the
  // same.
  if (index < 0 || index >= FBox->count()) index = -1;
  FBox->setCurrentIndex(index);
  if (OnChange) OnChange(this);
}

void TvxHudComboBox::SetItemSize(int width, int height) {
  FBox->setItemDelegate(new TItemSizeDelegate(FBox, QSize(width, height)));
  // The list is made at least one item wide.
  FBox->view()->setMinimumWidth(width);
}

void TvxHudComboBox::resizeEvent(QResizeEvent* event) {
  TvxControl::resizeEvent(event);
  FBox->setGeometry(rect());
}

// ---------------------------------------------------------------------------
// Circle button

TvxHudCircleButton::TvxHudCircleButton(QWidget* parent) : TvxControl(parent) {
  SetSize(45, 45);
  setCursor(Qt::PointingHandCursor);
}

TvxPath* TvxHudCircleButton::SetGlyph(const QPainterPath& path, TvxColor fill, const QRectF& box) {
  if (!FGlyph) FGlyph = new TvxPath(this);
  FGlyph->SetData(path);
  FGlyph->SetFill(fill);
  FGlyph->SetBounds(float(box.x()), float(box.y()), float(box.width()), float(box.height()));
  return FGlyph;
}

void TvxHudCircleButton::PaintContent(QPainter& p) {
  // The circle's diameter is the smaller side minus 2, centred in the control.
  const double d = std::min(Size().width(), Size().height()) - 2;
  const QRectF c((Size().width() - d) / 2, (Size().height() - d) / 2, d, d);
  QLinearGradient g(c.topLeft(), c.bottomLeft());
  // Pressed darkens the top colour by 20 and hover lightens both ends by 25. The bottom colour is
  // never darkened: pressed gives a top of (50,54,84-20) and leaves the bottom at (18,20,26).
  const int lift = FPressed ? -20 : (FHover ? 25 : 0);
  g.setColorAt(0, QColor(70 + lift, 74 + lift, 84 + lift, 230));
  g.setColorAt(1, QColor(18 + std::max(lift, 0), 20 + std::max(lift, 0), 26 + std::max(lift, 0), 230));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(vxHud::Frame(), 1.2));
  p.setBrush(g);
  p.drawEllipse(c);
  p.restore();
}

void TvxHudCircleButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // A press only marks the button; the click is fired on release.
  FPressed = true;
  RequestPaint();
}

void TvxHudCircleButton::mouseReleaseEvent(QMouseEvent* e) {
  // A release that did not start with a press here is ignored.
  if (e->button() != Qt::LeftButton || !FPressed) return;
  FPressed = false;
  RequestPaint();
  // The click fires only when the release lands inside the button, after the repaint has been
  // asked for.
  if (rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
}

void TvxHudCircleButton::enterEvent(QEnterEvent*) {
  FHover = true;
  RequestPaint();
}

void TvxHudCircleButton::leaveEvent(QEvent*) {
  FHover = false;
  RequestPaint();
}

// ---------------------------------------------------------------------------
// Colour box

TvxHudComboColorBox::TvxHudComboColorBox(QWidget* parent) : TvxControl(parent) {
  SetSize(60, 20);
  setCursor(Qt::PointingHandCursor);
}

void TvxHudComboColorBox::SetColor(TvxColor color) {
  // The same colour is ignored, so OnChange fires only on a real change.
  if (color == FColor) return;
  FColor = color;
  RequestPaint();
  if (OnChange) OnChange(this);
}

bool TvxHudComboColorBox::SetColorText(const QString& text) {
  TvxColor c = 0;
  // Invalid text leaves the colour unchanged and gives false.
  if (!vxColorFromText(text, c)) return false;
  SetColor(c);
  return true;
}

void TvxHudComboColorBox::PaintContent(QPainter& p) {
  // The half-pixel inset keeps the 1-pixel frame sharp. The swatch leaves 16 pixels on the right
  // for the arrow.
  const QRectF r = QRectF(QPointF(0, 0), Size()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QRectF swatch = r.adjusted(3, 3, -16, -3);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(vxHud::Frame(), 1));
  p.setBrush(QColor(28, 30, 38, 210));
  p.drawRoundedRect(r, 4, 4);
  // A checker under the swatch shows its alpha.
  p.setPen(Qt::NoPen);
  // The checker uses 4-pixel cells that alternate by the parity of (x+y)/4. The last row and
  // column are cut to the swatch's edge.
  for (int y = 0; y < int(swatch.height()); y += 4)
    for (int x = 0; x < int(swatch.width()); x += 4)
      p.fillRect(QRectF(swatch.left() + x, swatch.top() + y, std::min(4.0, swatch.width() - x),
                        std::min(4.0, swatch.height() - y)),
                 ((x + y) / 4) % 2 ? QColor(200, 200, 200) : QColor(120, 120, 120));
  // The colour is drawn with its alpha (the top byte of the value), so the checker shows through a
  // translucent colour.
  p.fillRect(swatch, QColor::fromRgba(FColor));
  p.setBrush(vxHud::Text());
  const QPointF a(r.right() - 9, r.center().y() + 2);
  p.drawPolygon(QPolygonF({a + QPointF(-4, -4), a + QPointF(4, -4), a}));
  p.restore();
}

void TvxHudComboColorBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) DropDown();
}

void TvxHudComboColorBox::DropDown() {
  // A Qt::Popup frame closes when the user clicks outside it. WA_DeleteOnClose then deletes it,
  // together with the connections whose context is the popup.
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setObjectName(QStringLiteral("vxColorPopup"));
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setStyleSheet(vxHud::StyleSheet());
  auto* column = new QVBoxLayout(popup);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(6);
  auto* grid = new QGridLayout();
  grid->setSpacing(2);
  column->addLayout(grid);

  auto* alpha = new QSlider(Qt::Horizontal, popup);
  alpha->setRange(0, 255);
  alpha->setValue(int(FColor >> 24));
  auto* text = new QLineEdit(vxColorToText(FColor), popup);

  // Hues across, lightness down, and a row of greys.
  std::vector<QColor> colors;
  // Five lightness rows (40 to 200) of ten hues 36 degrees apart, then ten greys: 60 swatches in
  // six rows of ten.
  for (int l = 0; l < 5; ++l)
    for (int h = 0; h < 10; ++h) colors.push_back(QColor::fromHsl(h * 36, 220, 40 + l * 40));
  for (int g = 0; g < 10; ++g) colors.push_back(QColor::fromRgb(g * 255 / 9, g * 255 / 9, g * 255 / 9));
  for (size_t i = 0; i < colors.size(); ++i) {
    auto* b = new QToolButton(popup);
    b->setFixedSize(16, 16);
    b->setAutoRaise(false);
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid rgba(0,0,0,120); }")
                         .arg(colors[i].name()));
    // A swatch gives only the RGB part; the alpha is read from the slider when the swatch is
    // clicked.
    const QRgb rgb = colors[i].rgb() & 0xFFFFFFu;
    connect(b, &QToolButton::clicked, popup, [this, popup, alpha, rgb] {
      SetColor((uint32_t(alpha->value()) << 24) | rgb);
      popup->close();
    });
    grid->addWidget(b, int(i) / 10, int(i) % 10);
  }
  // Moving the slider keeps the RGB part, reports every step through SetColor and refreshes the
  // text.
  connect(alpha, &QSlider::valueChanged, popup, [this, text](int a) {
    SetColor((uint32_t(a) << 24) | (FColor & 0xFFFFFFu));
    text->setText(vxColorToText(FColor));
  });
  connect(text, &QLineEdit::editingFinished, popup, [this, text, alpha] {
    // When the text is valid, the slider follows its alpha; the slider's own change then sets the
    // same colour again and reports nothing. When it is invalid, the text goes back to the current
    // colour.
    if (SetColorText(text->text()))
      alpha->setValue(int(FColor >> 24));
    else
      text->setText(vxColorToText(FColor));
  });
  column->addWidget(alpha);
  column->addWidget(text);
  popup->adjustSize();
  // Below the box, kept on its screen.
  QPoint at = mapToGlobal(QPoint(0, height()));
  if (const QScreen* s = screen()) {
    const QRect avail = s->availableGeometry();
    if (at.y() + popup->height() > avail.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - popup->width())));
  }
  popup->move(at);
  popup->show();
}
