// The horizontal thumbnail strip of the HUD: one item per file, each a
// picture with a check box and the file name under it, laid out left to right
// at a fixed item width. Which files become items, and how their pictures
// are loaded, is up to the strip's user.
//
// Items are plain data; only the items in view have controls, a few reused
// as the strip scrolls. Adding N items costs O(N) however many there are, and
// an item out of view costs its name and, while it is near the view, its
// thumbnail (kept within ThumbLimit): pictures far from the view are dropped
// and asked for again (OnViewChange) when the view comes back.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

#include "platform/scene/vx_control.h"
#include "platform/scene/vx_hud.h"

class TvxHudImageListItem;

class TvxHudHorzImageListBox : public TvxControl {
  Q_OBJECT

 public:
  // Thumbnails are kept at most this large.
  static constexpr int ThumbLimit = 128;

  explicit TvxHudHorzImageListBox(QWidget* parent = nullptr);

  int ItemWidth() const { return FItemWidth; }
  void SetItemWidth(int width);
  // Highlights the item under the pointer.
  bool HoverTracking() const { return FHoverTracking; }
  void SetHoverTracking(bool on) { FHoverTracking = on; }

  int Count() const { return int(FItems.size()); }
  // Appends an item keeping the full file name. Placeholder is shown until a
  // picture is set (and again when it is dropped); Tag is the user's own.
  // Selects nothing.
  int AddItem(const QString& fileName, const QImage& placeholder = QImage(), int tag = 0);
  void RemoveItem(int index);
  // The item holding this file name, or -1.
  int IndexOf(const QString& fileName) const { return FIndex.value(fileName, -1); }
  // A null picture shows the placeholder again.
  void SetItemPicture(int index, const QImage& picture);
  bool ItemHasPicture(int index) const { return Valid(index) && !Item(index).Picture.isNull(); }
  // What the item shows: its picture, or its placeholder.
  QImage ItemPicture(int index) const;
  QString ItemFileName(int index) const { return Valid(index) ? Item(index).FileName : QString(); }
  int ItemTag(int index) const { return Valid(index) ? Item(index).Tag : 0; }
  void SetItemTag(int index, int tag);
  // The picture control of an item in view (it can be turned, faded,
  // animated); null for an item out of view.
  TvxImage* ItemImage(int index) const;
  bool ItemChecked(int index) const { return Valid(index) && Item(index).Checked; }
  void SetItemChecked(int index, bool on);

  int ItemIndex() const { return FItemIndex; }
  // -1 (or any index outside the items) selects none; the item chosen is
  // brought into view. Reports a change when the index really changes and no
  // batch update is open.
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
  // The items at least partly in view: [first, last).
  int FirstVisible() const;
  int LastVisible() const;

  TvxNotifyEvent OnChange;
  // The items in view, or the view's neighbourhood, changed (scrolled,
  // resized, items added or removed); reported once per turn of the event loop.
  TvxNotifyEvent OnViewChange;

 protected:
  void PaintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class TvxHudImageListItem;
  struct TItem {
    QString FileName;
    QImage Placeholder;  // usually shared by many items
    QImage Picture;      // null until set, and when dropped
    int Tag = 0;
    bool Checked = false;
  };
  const TItem& Item(int index) const { return FItems[size_t(index)]; }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  void LayoutItems();
  void ShowInView(int index);
  void ShowInView(int index, TvxHudImageListItem* view);
  void ViewChanged();
  void DropFarPictures();
  void ItemClicked(TvxHudImageListItem* view);
  TvxHudImageListItem* ViewOf(int index) const;

  std::vector<TItem> FItems;
  QHash<QString, int> FIndex;                // file name -> item
  std::vector<int> FWithPicture;             // items holding a picture
  std::vector<TvxHudImageListItem*> FViews;  // children, owned by Qt
  int FItemWidth = 110;
  bool FHoverTracking = true;
  int FItemIndex = -1;
  int FUpdating = 0;
  int FScroll = 0;
  bool FViewChangePosted = false;
};

// The control showing one item of the strip while it is in view.
class TvxHudImageListItem : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxHudImageListItem(TvxHudHorzImageListBox* strip);

  // The item shown, -1 for none.
  int Index() const { return FIndex; }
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
  friend class TvxHudHorzImageListBox;
  void Show(int index, const QString& fileName, const QImage& picture, bool checked);
  void LayoutParts();

  TvxHudHorzImageListBox* FStrip;  // not owned: the parent
  int FIndex = -1;
  QString FFileName;
  TvxImage* FPicture;
  TvxHudCheckBox* FCheck;
  TvxHudLabel* FCaption;
  bool FSelected = false;
  bool FHover = false;
  bool FBinding = false;  // the check box is being set from the item
};
