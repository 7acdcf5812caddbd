// HUD controls: the dark translucent controls of the scene's HUD layers.
// Values are floats; change handlers are plain bindings (set to nullptr to
// detach, assign again to re-attach).
#pragma once

#include <QComboBox>
#include <QFont>
#include <QStringList>

#include "platform/scene/vx_control.h"

// The HUD look shared by every control.
namespace vxHud {
QFont Font(int pixelSize = 13, bool bold = true);
QColor Text();
QColor Panel();   // translucent dark fill of layers and boxes
QColor Frame();
QColor Accent();  // filled part of tracks, ticks
// The style sheet given to HUD layers (popups and lists of combo boxes too).
QString StyleSheet();
}  // namespace vxHud

// A horizontal track bar (turned upright by a rotation of +-90 degrees).
// Setting the value clamps it to Min..Max-ViewportSize and reports a change
// only when it really changes; setting the range clamps without reporting.
// With Tracking on, dragging reports every step.
class TvxHudTrackBar : public TvxControl {
  Q_OBJECT
  Q_PROPERTY(float Value READ Value WRITE SetValue)

 public:
  explicit TvxHudTrackBar(QWidget* parent = nullptr);

  float Min() const { return FMin; }
  float Max() const { return FMax; }
  float Value() const { return FValue; }
  float ViewportSize() const { return FViewportSize; }
  bool Tracking() const { return FTracking; }
  void SetMin(float v);
  void SetMax(float v);
  void SetRange(float min, float max);
  void SetValue(float v);
  void SetViewportSize(float v);
  void SetTracking(bool on) { FTracking = on; }

  TvxNotifyEvent OnChange;

 protected:
  void PaintContent(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  float Clamped(float v) const;
  float ValueAt(const QPointF& widgetPoint) const;
  QRectF ThumbRect() const;
  void SetFromPointer(const QPointF& widgetPoint);

  float FMin = 0, FMax = 1, FValue = 0, FViewportSize = 0;
  bool FTracking = true;
  bool FDragging = false;
  float FPendingValue = 0;  // the dragged value while tracking is off
};

// A label.
class TvxHudLabel : public TvxControl {
  Q_OBJECT
 public:
  explicit TvxHudLabel(QWidget* parent = nullptr);
  QString Text() const { return FText; }
  void SetText(const QString& text);
  Qt::Alignment TextAlign() const { return FTextAlign; }
  void SetTextAlign(Qt::Alignment align);
  // Inner margins around the text.
  void SetPadding(float left, float top, float right, float bottom);

 protected:
  void PaintContent(QPainter& painter) override;

 private:
  QString FText;
  Qt::Alignment FTextAlign = Qt::AlignLeft | Qt::AlignVCenter;
  QMarginsF FPadding;
};

// A label, a track bar and a value label side by side; the value label shows
// the value with `Decimals` decimals in the user's number format.
class TvxCompoundTrackBar : public TvxControl {
  Q_OBJECT
  Q_PROPERTY(float Value READ Value WRITE SetValue)

 public:
  explicit TvxCompoundTrackBar(QWidget* parent = nullptr);

  TvxHudLabel* Label() const { return FLabel; }
  TvxHudTrackBar* TrackBar() const { return FTrack; }
  TvxHudLabel* ValueLabel() const { return FValueLabel; }

  QString Text() const { return FLabel->Text(); }
  void SetText(const QString& text) { FLabel->SetText(text); }
  float Value() const { return FTrack->Value(); }
  void SetValue(float v) { FTrack->SetValue(v); }
  void SetRange(float min, float max);
  int Decimals() const { return FDecimals; }
  void SetDecimals(int decimals);
  // Widths of the three parts (label, track, value label) and the track's height.
  void SetPartSizes(float labelWidth, float trackWidth, float trackHeight, float valueWidth);

  TvxNotifyEvent OnChange;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutParts();
  void ShowValue();

  TvxHudLabel* FLabel;
  TvxHudTrackBar* FTrack;
  TvxHudLabel* FValueLabel;
  int FDecimals = 2;
  float FLabelWidth = 100, FTrackWidth = 133, FTrackHeight = 15, FValueWidth = 45;
};

// A check box with its text.
class TvxHudCheckBox : public TvxControl {
  Q_OBJECT
 public:
  explicit TvxHudCheckBox(QWidget* parent = nullptr);
  QString Text() const { return FText; }
  void SetText(const QString& text);
  bool IsChecked() const { return FChecked; }
  void SetIsChecked(bool on);  // reports a change when it changes

  TvxNotifyEvent OnChange;

 protected:
  void PaintContent(QPainter& painter) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString FText;
  bool FChecked = false;
};

// A combo box with a drop-down list below it. Setting the item index always
// reports a change, also when the index stays; so does picking an item.
class TvxHudComboBox : public TvxControl {
  Q_OBJECT
 public:
  explicit TvxHudComboBox(QWidget* parent = nullptr);

  void SetItems(const QStringList& items);
  void AddItem(const QString& text);
  int Count() const;
  QString ItemText(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);  // -1 for no item; out-of-range counts as -1
  // Size of one item in the drop-down list.
  void SetItemSize(int width, int height);
  QComboBox* Box() const { return FBox; }

  TvxNotifyEvent OnChange;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QComboBox* FBox;
};

// A round push button; its glyph is a TvxPath child (see Glyph()).
class TvxHudCircleButton : public TvxControl {
  Q_OBJECT
 public:
  explicit TvxHudCircleButton(QWidget* parent = nullptr);
  // Sets the glyph: a path filled with `fill`, fitted into `box` (pixels of the button).
  TvxPath* SetGlyph(const QPainterPath& path, TvxColor fill, const QRectF& box);
  TvxPath* Glyph() const { return FGlyph; }
  bool IsPressed() const { return FPressed; }

  TvxNotifyEvent OnClick;

 protected:
  void PaintContent(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  TvxPath* FGlyph = nullptr;
  bool FPressed = false;
  bool FHover = false;
};

// A colour box: shows its colour; its drop-down offers a palette, an alpha
// slider and the colour as text "#AARRGGBB".
class TvxHudComboColorBox : public TvxControl {
  Q_OBJECT
 public:
  explicit TvxHudComboColorBox(QWidget* parent = nullptr);

  TvxColor Color() const { return FColor; }
  QString ColorText() const { return vxColorToText(FColor); }
  void SetColor(TvxColor color);  // reports a change when it changes
  bool SetColorText(const QString& text);
  // Opens the drop-down below the box.
  void DropDown();

  TvxNotifyEvent OnChange;

 protected:
  void PaintContent(QPainter& painter) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TvxColor FColor = 0xFFFFFFFF;
};
