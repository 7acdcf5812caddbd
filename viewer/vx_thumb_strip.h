// The horizontal thumbnail strip of the HUD: one item per file, each a
// picture with a check box and the file name under it, laid out left to right
// at a fixed item width. Items are only appended. Which files become items,
// and how their pictures are loaded, is up to the strip's user.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "platform/scene/vx_control.h"
#include "platform/scene/vx_hud.h"

class TvxHudImageListItem;

class TvxHudHorzImageListBox : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxHudHorzImageListBox(QWidget* parent = nullptr);

  int ItemWidth() const { return FItemWidth; }
  void SetItemWidth(int width);
  // Highlights the item under the pointer.
  bool HoverTracking() const { return FHoverTracking; }
  void SetHoverTracking(bool on) { FHoverTracking = on; }

  int Count() const { return int(FItems.size()); }
  // Appends an item keeping the full file name; the picture may come later.
  // Selects nothing.
  int AddItem(const QString& fileName, const QImage& picture = QImage());
  // Takes an item out (its file stays). Removing the selected item selects
  // none; nothing is reported.
  void RemoveItem(int index);
  void SetItemPicture(int index, const QImage& picture);
  QString ItemFileName(int index) const;
  // The item's picture control (it can be turned, faded, animated).
  TvxImage* ItemImage(int index) const;
  bool ItemChecked(int index) const;
  void SetItemChecked(int index, bool on);

  int ItemIndex() const { return FItemIndex; }
  // -1 (or any index outside the items) selects none. Reports a change when
  // the index really changes and no batch update is open.
  void SetItemIndex(int index);
  QString SelectedFileName() const { return ItemFileName(FItemIndex); }
  TvxImage* SelectedImage() const { return ItemImage(FItemIndex); }

  // Within a batch, selection changes report nothing, not even at its end.
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();
  bool Updating() const { return FUpdating > 0; }

  // Horizontal scroll offset in pixels (0 shows the first item at the left edge).
  int ScrollOffset() const { return FScroll; }
  void SetScrollOffset(int offset);

  TvxNotifyEvent OnChange;

 protected:
  void PaintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class TvxHudImageListItem;
  void LayoutItems();
  void ItemClicked(TvxHudImageListItem* item);
  bool Valid(int index) const { return index >= 0 && index < Count(); }

  std::vector<TvxHudImageListItem*> FItems;  // children, owned by Qt
  int FItemWidth = 110;
  bool FHoverTracking = true;
  int FItemIndex = -1;
  int FUpdating = 0;
  int FScroll = 0;
};

// One item of the strip.
class TvxHudImageListItem : public TvxControl {
  Q_OBJECT

 public:
  TvxHudImageListItem(TvxHudHorzImageListBox* strip, const QString& fileName);

  const QString& FileName() const { return FFileName; }
  TvxImage* Picture() const { return FPicture; }
  TvxHudCheckBox* CheckBox() const { return FCheck; }
  TvxHudLabel* Caption() const { return FCaption; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool on);
  bool Hovered() const { return FHover; }

 protected:
  void PaintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void LayoutParts();

  TvxHudHorzImageListBox* FStrip;  // not owned: the parent
  QString FFileName;
  TvxImage* FPicture;
  TvxHudCheckBox* FCheck;
  TvxHudLabel* FCaption;
  bool FSelected = false;
  bool FHover = false;
};
