// The thumbnail strip: items, selection and its change reports, batches,
// clicks, and many items with controls only for those in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "platform/scene/vx_thumb_strip.h"

namespace {

TEST(ThumbStrip, AppendsItemsAndReportsOnlyRealSelectionChanges) {
  TvxHudHorzImageListBox strip;
  strip.SetSize(400, 130);
  int changes = 0;
  strip.OnChange = [&](QObject* sender) {
    EXPECT_EQ(sender, &strip);
    ++changes;
  };
  QImage big(1000, 500, QImage::Format_RGB32);
  big.fill(Qt::red);
  EXPECT_EQ(strip.AddItem("/fotos/um.jpg", big), 0);
  EXPECT_EQ(strip.AddItem("/fotos/dois.png"), 1);
  EXPECT_EQ(strip.Count(), 2);
  EXPECT_EQ(strip.ItemIndex(), -1);  // appending selects nothing
  EXPECT_EQ(strip.SelectedFileName(), "");
  EXPECT_EQ(strip.SelectedImage(), nullptr);
  EXPECT_EQ(changes, 0);
  // Thumbnails are kept small.
  EXPECT_LE(strip.ItemImage(0)->Bitmap().Width(), TvxHudHorzImageListBox::ThumbLimit);
  EXPECT_LE(strip.ItemPicture(0).width(), TvxHudHorzImageListBox::ThumbLimit);
  EXPECT_TRUE(strip.ItemImage(1)->Bitmap().IsEmpty());

  strip.SetItemIndex(1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(strip.SelectedFileName(), "/fotos/dois.png");
  EXPECT_EQ(strip.SelectedImage(), strip.ItemImage(1));
  strip.SetItemIndex(1);  // the same item again: no change
  EXPECT_EQ(changes, 1);
  strip.SetItemIndex(7);  // outside: none selected, which is a change
  EXPECT_EQ(strip.ItemIndex(), -1);
  EXPECT_EQ(changes, 2);

  // Inside a batch nothing is reported, not even when it closes.
  strip.BeginUpdate();
  strip.SetItemIndex(0);
  strip.EndUpdate();
  EXPECT_EQ(strip.ItemIndex(), 0);
  EXPECT_EQ(changes, 2);
}

TEST(ThumbStrip, ItemsSitSideBySideAndAClickSelects) {
  TvxHudHorzImageListBox strip;
  strip.SetSize(300, 130);
  strip.SetItemWidth(110);
  for (const char* n : {"/a/1.jpg", "/a/2.jpg", "/a/3.jpg", "/a/4.jpg"}) strip.AddItem(n);
  strip.show();
  QApplication::processEvents();
  auto* second = strip.ItemImage(1)->parentWidget();
  EXPECT_EQ(second->geometry(), QRect(110, 0, 110, 130));

  int changes = 0;
  strip.OnChange = [&](QObject*) { ++changes; };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 40), second->mapToGlobal(QPointF(20, 40)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(second, &press);
  EXPECT_EQ(strip.ItemIndex(), 1);
  EXPECT_EQ(changes, 1);

  // Choosing the last item scrolls it into view.
  strip.SetItemIndex(3);
  EXPECT_EQ(strip.ScrollOffset(), 4 * 110 - 300);
  EXPECT_EQ(strip.ItemImage(3)->parentWidget()->geometry().right() + 1, 300);
}

int ItemControls(const TvxHudHorzImageListBox& strip) {
  return int(strip.findChildren<TvxHudImageListItem*>(Qt::FindDirectChildrenOnly).size());
}

TEST(ThumbStrip, ManyItemsHaveControlsOnlyInViewAndKeepPicturesNearIt) {
  TvxHudHorzImageListBox strip;
  strip.SetSize(550, 130);  // five items wide
  int viewChanges = 0;
  strip.OnViewChange = [&](QObject*) { ++viewChanges; };
  QImage placeholder(100, 75, QImage::Format_RGB32);
  placeholder.fill(Qt::darkGray);
  for (int i = 0; i < 10000; ++i) strip.AddItem(QString("/many/%1.jpg").arg(i), placeholder, i % 2);
  EXPECT_EQ(strip.Count(), 10000);
  EXPECT_LE(ItemControls(strip), 7);
  QApplication::processEvents();
  EXPECT_EQ(viewChanges, 1);  // reported once for the whole batch
  EXPECT_EQ(strip.FirstVisible(), 0);
  EXPECT_EQ(strip.LastVisible(), 5);
  EXPECT_EQ(strip.IndexOf("/many/1234.jpg"), 1234);
  EXPECT_EQ(strip.IndexOf("/many/none.jpg"), -1);
  EXPECT_EQ(strip.ItemTag(3), 1);
  EXPECT_EQ(strip.ItemPicture(7).cacheKey(), placeholder.cacheKey());  // shared, not copied

  QImage red(64, 48, QImage::Format_RGB32);
  red.fill(Qt::red);
  for (int i = 0; i < 10; ++i) strip.SetItemPicture(i, red);
  EXPECT_EQ(strip.ItemImage(2)->Bitmap().Width(), 64);
  EXPECT_EQ(strip.ItemImage(6), nullptr);  // out of view: no control
  strip.SetItemChecked(1, true);

  // Choosing a far item brings it into view with a reused control; the
  // pictures far behind are dropped, the placeholder shows again.
  strip.SetItemIndex(9000);
  ASSERT_NE(strip.SelectedImage(), nullptr);
  EXPECT_EQ(strip.SelectedImage()->parentWidget()->geometry().right() + 1, 550);
  EXPECT_LE(ItemControls(strip), 7);
  QApplication::processEvents();
  EXPECT_EQ(viewChanges, 2);
  EXPECT_FALSE(strip.ItemHasPicture(0));
  EXPECT_EQ(strip.ItemPicture(0).cacheKey(), placeholder.cacheKey());

  // Back at the start the item keeps its check mark; a click on its box clears it.
  strip.SetItemIndex(1);
  ASSERT_NE(strip.ItemImage(1), nullptr);
  auto* view = static_cast<TvxHudImageListItem*>(strip.ItemImage(1)->parentWidget());
  EXPECT_TRUE(view->CheckBox()->IsChecked());
  view->CheckBox()->SetIsChecked(false);
  EXPECT_FALSE(strip.ItemChecked(1));

  // Removing an item moves the later ones and the selection down.
  strip.SetItemIndex(5);
  strip.RemoveItem(2);
  EXPECT_EQ(strip.Count(), 9999);
  EXPECT_EQ(strip.ItemIndex(), 4);
  EXPECT_EQ(strip.IndexOf("/many/5.jpg"), 4);
  EXPECT_EQ(strip.ItemImage(2)->parentWidget()->toolTip(), "/many/3.jpg");
}

}  // namespace
