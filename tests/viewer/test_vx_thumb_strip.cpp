// The thumbnail strip: items, selection and its change reports, batches, clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "viewer/vx_thumb_strip.h"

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
  EXPECT_LE(strip.ItemImage(0)->Bitmap().Width(), 256);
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

}  // namespace
