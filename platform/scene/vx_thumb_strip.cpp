/*
 * Implements the thumbnail strip as a vector of item records plus a small pool of item controls.
 * LayoutItems binds those controls to whichever items the scroll offset puts in view. Every change
 * of scroll, width, size or item count ends in ViewChanged, which posts one queued call per
 * event-loop turn; that call drops pictures far from the view and then raises OnViewChange. FIndex
 * and FWithPicture hold indices into FItems, so they are rebuilt whenever removal shifts those
 * indices. Each item control writes check-box changes back to the strip and forwards clicks to
 * select its item.
 */
#include "platform/scene/vx_thumb_strip.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {
constexpr float kMargin = 4;
constexpr float kFooter = 22;  // check box and name under the picture
// Pictures of items this many views away from the view, or closer, are kept.
constexpr int kKeptViews = 8;
// Together with kKeptViews, this keeps a band of at least this many items on either side of the
// view, however narrow the view is.
constexpr int kKeptAtLeast = 100;

// A picture larger than a thumbnail is scaled down; others are shared as they are.
QImage Bounded(const QImage& picture) {
  using Strip = TvxHudHorzImageListBox;
  // A null picture has zero size and comes back unchanged; a 1024x768 picture becomes 128x96.
  if (picture.width() <= Strip::ThumbLimit && picture.height() <= Strip::ThumbLimit) return picture;
  return picture.scaled(Strip::ThumbLimit, Strip::ThumbLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

// ---------------------------------------------------------------------------
// Strip

TvxHudHorzImageListBox::TvxHudHorzImageListBox(QWidget* parent) : TvxControl(parent) {
  SetSize(1366, 130);
}

void TvxHudHorzImageListBox::SetItemWidth(int width) {
  // The width is at least 1, since the visible-range and layout arithmetic divide by the item
  // width.
  FItemWidth = std::max(1, width);
  LayoutItems();
  ViewChanged();
}

int TvxHudHorzImageListBox::AddItem(const QString& fileName, const QImage& placeholder, int tag) {
  const int index = Count();
  FItems.push_back(TItem{fileName, Bounded(placeholder), QImage(), tag, false});
  FIndex.insert(fileName, index);  // a name given twice is found at its last item
  // Only an item that lands in view needs its control now.
  if (index <= LastVisible()) LayoutItems();
  ViewChanged();
  return index;
}

void TvxHudHorzImageListBox::RemoveItem(int index) {
  if (!Valid(index)) return;
  FItems.erase(FItems.begin() + index);
  // Erasing shifts every later index down by one, so the name map and the list of items with
  // pictures are rebuilt from scratch, at O(N) per removal.
  FIndex.clear();
  FWithPicture.clear();
  for (int i = 0; i < Count(); ++i) {
    FIndex.insert(FItems[size_t(i)].FileName, i);
    if (!FItems[size_t(i)].Picture.isNull()) FWithPicture.push_back(i);
  }
  // The selection follows its item; a removed one leaves none selected, quietly.
  if (FItemIndex == index)
    FItemIndex = -1;
  else if (FItemIndex > index)
    --FItemIndex;
  for (TvxHudImageListItem* view : FViews) view->FIndex = -1;  // every view shows another item now
  // The offset is clamped again because the content is one item narrower: 20 items of width 110 in
  // a 1366 strip allow an offset of 834, but 19 items allow only 724.
  SetScrollOffset(FScroll);
  LayoutItems();
  ViewChanged();
}

void TvxHudHorzImageListBox::SetItemPicture(int index, const QImage& picture) {
  if (!Valid(index)) return;
  TItem& item = FItems[size_t(index)];
  const bool had = !item.Picture.isNull();
  // Membership in FWithPicture follows whether the stored picture is null, so DropFarPictures only
  // visits items that hold a picture.
  item.Picture = Bounded(picture);
  if (!had && !item.Picture.isNull()) FWithPicture.push_back(index);
  if (had && item.Picture.isNull()) std::erase(FWithPicture, index);
  ShowInView(index);
}

QImage TvxHudHorzImageListBox::ItemPicture(int index) const {
  if (!Valid(index)) return {};
  return Item(index).Picture.isNull() ? Item(index).Placeholder : Item(index).Picture;
}

void TvxHudHorzImageListBox::SetItemTag(int index, int tag) {
  if (Valid(index)) FItems[size_t(index)].Tag = tag;
}

TvxImage* TvxHudHorzImageListBox::ItemImage(int index) const {
  TvxHudImageListItem* view = ViewOf(index);
  return view ? view->Picture() : nullptr;
}

void TvxHudHorzImageListBox::SetItemChecked(int index, bool on) {
  if (!Valid(index)) return;
  FItems[size_t(index)].Checked = on;
  if (ViewOf(index)) ShowInView(index);
}

void TvxHudHorzImageListBox::SetItemIndex(int index) {
  if (!Valid(index)) index = -1;
  if (index == FItemIndex) return;
  FItemIndex = index;
  if (Valid(index)) {
    // Bring the chosen item into view.
    const int left = index * FItemWidth, right = left + FItemWidth;
    if (left < FScroll) SetScrollOffset(left);
    if (right > FScroll + int(Size().width())) SetScrollOffset(right - int(Size().width()));
  }
  for (TvxHudImageListItem* view : FViews) view->SetSelected(view->FIndex >= 0 && view->FIndex == FItemIndex);
  if (!Updating() && OnChange) OnChange(this);
}

void TvxHudHorzImageListBox::EndUpdate() {
  if (FUpdating > 0) --FUpdating;
}

void TvxHudHorzImageListBox::SetScrollOffset(int offset) {
  // The largest offset puts the last item's right edge at the strip's right edge; content narrower
  // than the strip allows only offset 0.
  const int most = std::max(0, Count() * FItemWidth - int(Size().width()));
  offset = std::clamp(offset, 0, most);
  if (offset == FScroll) return;
  FScroll = offset;
  LayoutItems();
  ViewChanged();
}

int TvxHudHorzImageListBox::FirstVisible() const { return std::min(Count(), FScroll / FItemWidth); }

int TvxHudHorzImageListBox::LastVisible() const {
  // The division rounds up so that a partly shown item on the right counts: offset 50 with width
  // 1366 and items of width 110 gives (50+1366+109)/110 = 13, so items 0 to 12 are in view.
  const int end = (FScroll + std::max(0, int(Size().width())) + FItemWidth - 1) / FItemWidth;
  return std::min(Count(), end);
}

void TvxHudHorzImageListBox::LayoutItems() {
  const int first = FirstVisible();
  // This gives enough controls for every item a strip this wide can touch: 1366/110 + 2 = 14, and
  // at offset 100 parts of 14 items (0 to 13) are shown.
  const size_t needed = size_t(std::max(0, int(Size().width())) / FItemWidth + 2);
  while (FViews.size() < needed) FViews.push_back(new TvxHudImageListItem(this));
  const float h = float(Size().height());
  for (size_t k = 0; k < FViews.size(); ++k) {
    TvxHudImageListItem* view = FViews[k];
    const int index = first + int(k);
    if (k >= needed || index >= Count()) {
      // Unbinding the control makes ViewOf skip it while hidden and forces a re-show if it is
      // bound again.
      view->FIndex = -1;
      view->hide();
      continue;
    }
    // Contents are refreshed only when the control changes item, but bounds always move with the
    // scroll; for example, index 1 at offset 50 sits at x 60.
    if (view->FIndex != index) ShowInView(index, view);
    view->SetBounds(float(index * FItemWidth - FScroll), 0, float(FItemWidth), h);
    view->show();
  }
  RequestPaint();
}

void TvxHudHorzImageListBox::ShowInView(int index) {
  if (TvxHudImageListItem* view = ViewOf(index)) ShowInView(index, view);
}

void TvxHudHorzImageListBox::ShowInView(int index, TvxHudImageListItem* view) {
  view->Show(index, Item(index).FileName, ItemPicture(index), Item(index).Checked);
  view->SetSelected(index == FItemIndex);
}

TvxHudImageListItem* TvxHudHorzImageListBox::ViewOf(int index) const {
  if (!Valid(index)) return nullptr;
  for (TvxHudImageListItem* view : FViews)
    if (view->FIndex == index) return view;
  return nullptr;
}

void TvxHudHorzImageListBox::ViewChanged() {
  // Any number of changes in one turn of the event loop post a single queued call.
  if (FViewChangePosted) return;
  FViewChangePosted = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FViewChangePosted = false;
        // Far pictures are dropped before OnViewChange runs, so its handler sees those items as
        // having no picture and can ask for them again.
        DropFarPictures();
        if (OnViewChange) OnViewChange(this);
      },
      Qt::QueuedConnection);
}

void TvxHudHorzImageListBox::DropFarPictures() {
  // With 13 items in view, the band is max(100, 8*13) = 104 items on each side; with 5 in view, it
  // is 100.
  const int inView = std::max(1, LastVisible() - FirstVisible());
  const int keep = std::max(kKeptAtLeast, kKeptViews * inView);
  const int low = FirstVisible() - keep, high = LastVisible() + keep;
  std::erase_if(FWithPicture, [&](int index) {
    if (index >= low && index < high) return false;
    FItems[size_t(index)].Picture = QImage();
    return true;
  });
}

void TvxHudHorzImageListBox::ItemClicked(TvxHudImageListItem* view) {
  if (view->FIndex >= 0) SetItemIndex(view->FIndex);
}

void TvxHudHorzImageListBox::PaintContent(QPainter& painter) {
  painter.fillRect(QRectF(QPointF(0, 0), Size()), vxHud::Panel());
}

void TvxHudHorzImageListBox::resizeEvent(QResizeEvent* event) {
  TvxControl::resizeEvent(event);
  SetScrollOffset(FScroll);
  LayoutItems();
  ViewChanged();
}

void TvxHudHorzImageListBox::wheelEvent(QWheelEvent* event) {
  const QPoint d = event->angleDelta();
  // One wheel notch (120) scrolls one item, and a positive delta moves towards the first item; a
  // delta smaller than a notch gives no step.
  const int steps = (d.x() != 0 ? d.x() : d.y()) / 120;
  SetScrollOffset(FScroll - steps * FItemWidth);
  event->accept();
}

// ---------------------------------------------------------------------------
// Item

TvxHudImageListItem::TvxHudImageListItem(TvxHudHorzImageListBox* strip) : TvxControl(strip), FStrip(strip) {
  FPicture = new TvxImage(this);
  FPicture->SetWrapMode(vgImageFit);
  FPicture->SetHitTest(false);
  FCheck = new TvxHudCheckBox(this);
  FCheck->setFont(vxHud::Font(11, false));
  FCheck->OnChange = [this](QObject*) {
    // FBinding is set while Show pushes the stored state into the box, so that write is not sent
    // back to the strip.
    if (!FBinding && FIndex >= 0) FStrip->SetItemChecked(FIndex, FCheck->IsChecked());
  };
  FCaption = new TvxHudLabel(this);
  FCaption->setFont(vxHud::Font(11, false));
  FCaption->SetTextAlign(Qt::AlignLeft | Qt::AlignVCenter);
  FCaption->SetHitTest(false);
  setAttribute(Qt::WA_Hover);
}

void TvxHudImageListItem::Show(int index, const QString& fileName, const QImage& picture, bool checked) {
  if (index != FIndex) FPicture->SetRotationAngle(0);  // a turn belongs to the item it was for
  FIndex = index;
  if (fileName != FFileName) {
    FFileName = fileName;
    setToolTip(fileName);
    // The caption is the elided file name, so the parts are laid out again only when the name
    // changes.
    LayoutParts();
  }
  if (picture.isNull())
    FPicture->Bitmap().SetSize(0, 0);
  else
    FPicture->Bitmap().Assign(picture);
  FPicture->Repaint();
  FBinding = true;
  FCheck->SetIsChecked(checked);
  FBinding = false;
}

void TvxHudImageListItem::SetSelected(bool on) {
  if (on == FSelected) return;
  FSelected = on;
  RequestPaint();
}

void TvxHudImageListItem::LayoutParts() {
  const float w = float(Size().width()), h = float(Size().height());
  FPicture->SetBounds(kMargin, kMargin, std::max(0.f, w - 2 * kMargin),
                      std::max(0.f, h - 2 * kMargin - kFooter));
  // For a 110x130 item, the picture is 102x100 at (4,4), and the footer row starts at y =
  // 130-4-22+3 = 107. The caption is 84 wide at x 22, after the 16-pixel check box and a gap.
  const float y = h - kMargin - kFooter + 3;
  FCheck->SetBounds(kMargin, y, 16, 16);
  const QString name = QFileInfo(FFileName).fileName();
  const float nameW = std::max(0.f, w - 2 * kMargin - 18);
  FCaption->SetBounds(kMargin + 18, y, nameW, 16);
  FCaption->SetText(QFontMetrics(FCaption->font()).elidedText(name, Qt::ElideMiddle, int(nameW)));
}

void TvxHudImageListItem::PaintContent(QPainter& painter) {
  const QRectF r = QRectF(QPointF(0, 0), Size()).adjusted(1, 1, -1, -1);
  if (FSelected) {
    QColor c = vxHud::Accent();
    c.setAlpha(110);
    painter.fillRect(r, c);
  } else if (FHover && FStrip->HoverTracking()) {
    painter.fillRect(r, QColor(255, 255, 255, 30));
  }
}

void TvxHudImageListItem::resizeEvent(QResizeEvent* event) {
  TvxControl::resizeEvent(event);
  LayoutParts();
}

void TvxHudImageListItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FStrip->ItemClicked(this);
  event->accept();
}

void TvxHudImageListItem::enterEvent(QEnterEvent* event) {
  FHover = true;
  RequestPaint();
  TvxControl::enterEvent(event);
}

void TvxHudImageListItem::leaveEvent(QEvent* event) {
  FHover = false;
  RequestPaint();
  TvxControl::leaveEvent(event);
}
