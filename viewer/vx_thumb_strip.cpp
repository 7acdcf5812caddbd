/*
 * Keeps a row of file items, each a picture, a check box and an elided name, and lays item i out
 * at i times the item width minus the scroll offset, so a change of width, scroll or count redoes
 * the whole layout. The strip holds the items in insertion order in FItems and the selection as
 * FItemIndex, with -1 meaning none. A left click on an item goes back to the strip through
 * ItemClicked and becomes a SetItemIndex, which scrolls the item into view and fires OnChange
 * unless a batch update is open. Every scroll change, from the wheel, a selection or a removal, is
 * clamped by SetScrollOffset.
 */
#include "viewer/vx_thumb_strip.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {
constexpr float kMargin = 4;
constexpr float kFooter = 22;       // check box and name under the picture
constexpr int kThumbLimit = 256;    // thumbnails are kept at most this large
}  // namespace

// ---------------------------------------------------------------------------
// Strip

TvxHudHorzImageListBox::TvxHudHorzImageListBox(QWidget* parent) : TvxControl(parent) {
  // Starts at 1366 by 130 pixels until a parent or layout resizes it.
  SetSize(1366, 130);
}

void TvxHudHorzImageListBox::SetItemWidth(int width) {
  // The width is kept at no less than 1 pixel, because layout and scroll limits are multiples of
  // it.
  FItemWidth = std::max(1, width);
  LayoutItems();
}

int TvxHudHorzImageListBox::AddItem(const QString& fileName, const QImage& picture) {
  auto* item = new TvxHudImageListItem(this, fileName);
  FItems.push_back(item);
  // The new item is last, so Count() - 1 is its index; the picture is set before layout so it
  // shows on first paint.
  SetItemPicture(Count() - 1, picture);
  LayoutItems();
  item->show();
  return Count() - 1;
}

void TvxHudHorzImageListBox::RemoveItem(int index) {
  if (!Valid(index)) return;
  // Deleting the child widget removes it from the strip; the pointer must then also leave FItems.
  delete FItems[size_t(index)];
  FItems.erase(FItems.begin() + index);
  // Selecting 5 and removing 2 moves the selection to 4, so the same item stays selected; OnChange
  // is not fired in either case.
  if (index == FItemIndex)
    FItemIndex = -1;
  else if (index < FItemIndex)
    --FItemIndex;
  // Less content can lower the limit: 10 items of 110 in a 1000-wide strip allow 100, but 9 items
  // (990) allow 0.
  SetScrollOffset(FScroll);  // clamped to what is left
  LayoutItems();
}

void TvxHudHorzImageListBox::SetItemPicture(int index, const QImage& picture) {
  if (!Valid(index)) return;
  TvxImage* image = FItems[size_t(index)]->Picture();
  // A null picture empties the tile instead of keeping the old one.
  if (picture.isNull()) {
    image->Bitmap().SetSize(0, 0);
  } else if (picture.width() > kThumbLimit || picture.height() > kThumbLimit) {
    image->Bitmap().Assign(
        picture.scaled(kThumbLimit, kThumbLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  } else {
    image->Bitmap().Assign(picture);
  }
  image->Repaint();
}

QString TvxHudHorzImageListBox::ItemFileName(int index) const {
  return Valid(index) ? FItems[size_t(index)]->FileName() : QString();
}

TvxImage* TvxHudHorzImageListBox::ItemImage(int index) const {
  return Valid(index) ? FItems[size_t(index)]->Picture() : nullptr;
}

bool TvxHudHorzImageListBox::ItemChecked(int index) const {
  return Valid(index) && FItems[size_t(index)]->CheckBox()->IsChecked();
}

void TvxHudHorzImageListBox::SetItemChecked(int index, bool on) {
  if (Valid(index)) FItems[size_t(index)]->CheckBox()->SetIsChecked(on);
}

void TvxHudHorzImageListBox::SetItemIndex(int index) {
  // Any index out of range is treated as -1, so the same-as-before check also catches clearing an
  // already empty selection.
  if (!Valid(index)) index = -1;
  if (index == FItemIndex) return;
  if (Valid(FItemIndex)) FItems[size_t(FItemIndex)]->SetSelected(false);
  FItemIndex = index;
  if (Valid(index)) {
    FItems[size_t(index)]->SetSelected(true);
    // Bring the chosen item into view.
    const int left = index * FItemWidth, right = left + FItemWidth;
    if (left < FScroll) SetScrollOffset(left);
    if (right > FScroll + int(Size().width())) SetScrollOffset(right - int(Size().width()));
  }
  // Within a batch the change is only stored, never reported later.
  if (!Updating() && OnChange) OnChange(this);
}

void TvxHudHorzImageListBox::EndUpdate() {
  if (FUpdating > 0) --FUpdating;
}

void TvxHudHorzImageListBox::SetScrollOffset(int offset) {
  // The largest offset puts the last item at the right edge, or is 0 when all items fit.
  const int most = std::max(0, Count() * FItemWidth - int(Size().width()));
  offset = std::clamp(offset, 0, most);
  if (offset == FScroll) return;
  FScroll = offset;
  LayoutItems();
}

void TvxHudHorzImageListBox::LayoutItems() {
  const float h = float(Size().height());
  for (size_t i = 0; i < FItems.size(); ++i)
    FItems[i]->SetBounds(float(int(i) * FItemWidth - FScroll), 0, float(FItemWidth), h);
  RequestPaint();
}

void TvxHudHorzImageListBox::ItemClicked(TvxHudImageListItem* item) {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) SetItemIndex(int(it - FItems.begin()));
}

void TvxHudHorzImageListBox::PaintContent(QPainter& painter) {
  painter.fillRect(QRectF(QPointF(0, 0), Size()), vxHud::Panel());
}

void TvxHudHorzImageListBox::resizeEvent(QResizeEvent* event) {
  TvxControl::resizeEvent(event);
  LayoutItems();
}

void TvxHudHorzImageListBox::wheelEvent(QWheelEvent* event) {
  const QPoint d = event->angleDelta();
  // One wheel notch is 120 units and scrolls one item; smaller deltas, as some touchpads send,
  // truncate to 0 and do not scroll. A horizontal delta wins over a vertical one.
  const int steps = (d.x() != 0 ? d.x() : d.y()) / 120;
  SetScrollOffset(FScroll - steps * FItemWidth);
  event->accept();
}

// ---------------------------------------------------------------------------
// Item

TvxHudImageListItem::TvxHudImageListItem(TvxHudHorzImageListBox* strip, const QString& fileName)
    : TvxControl(strip), FStrip(strip), FFileName(fileName) {
  FPicture = new TvxImage(this);
  FPicture->SetWrapMode(vgImageFit);
  // Clicks fall through the picture and label to the item, which handles the press.
  FPicture->SetHitTest(false);
  FCheck = new TvxHudCheckBox(this);
  FCheck->setFont(vxHud::Font(11, false));
  FCaption = new TvxHudLabel(this);
  FCaption->setFont(vxHud::Font(11, false));
  FCaption->SetTextAlign(Qt::AlignLeft | Qt::AlignVCenter);
  FCaption->SetHitTest(false);
  setToolTip(fileName);
  setAttribute(Qt::WA_Hover);
}

void TvxHudImageListItem::SetSelected(bool on) {
  FSelected = on;
  RequestPaint();
}

void TvxHudImageListItem::LayoutParts() {
  const float w = float(Size().width()), h = float(Size().height());
  // The picture takes the item minus a 4-pixel margin all round and the 22-pixel footer; sizes
  // never go negative.
  FPicture->SetBounds(kMargin, kMargin, std::max(0.f, w - 2 * kMargin),
                      std::max(0.f, h - 2 * kMargin - kFooter));
  const float y = h - kMargin - kFooter + 3;
  FCheck->SetBounds(kMargin, y, 16, 16);
  const QString name = QFileInfo(FFileName).fileName();
  // The name starts 18 pixels right of the margin, after the 16-pixel check box, so a 110-wide
  // item leaves 110 - 8 - 18 = 84 pixels for it.
  const float nameW = std::max(0.f, w - 2 * kMargin - 18);
  FCaption->SetBounds(kMargin + 18, y, nameW, 16);
  // Long names are shortened in the middle, so both the start and the extension stay visible.
  FCaption->SetText(QFontMetrics(FCaption->font()).elidedText(name, Qt::ElideMiddle, int(nameW)));
}

void TvxHudImageListItem::PaintContent(QPainter& painter) {
  const QRectF r = QRectF(QPointF(0, 0), Size()).adjusted(1, 1, -1, -1);
  // Selection wins over hover; hover shows only while the strip's hover tracking is on.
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
  // Every press is accepted, so none reaches the strip below; only the left button selects.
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
