// Scene bitmap, image wrap modes, HUD controls and property animations.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMouseEvent>
#include <QAbstractAnimation>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "platform/scene/vx_animation.h"
#include "platform/scene/vx_hud.h"
#include "vx_test_scene.h"

// A new bitmap is zero-filled. Resizing to the same size keeps its pixels, while a real change
// clears them. Scanline returns null outside rows 0..Height-1; after resizing to 2x3, row 1 starts
// at Bits()+2.
TEST(SceneBitmap, SetSizeClearsOnlyOnChangeAndAssignCopies) {
  TvxBitmap a(3, 2);
  ASSERT_NE(a.Bits(), nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.Bits()[i], 0u);
  a.Clear(0xFF112233);
  a.SetSize(3, 2);
  EXPECT_EQ(a.Scanline(1)[2], 0xFF112233u);
  a.SetSize(2, 3);
  EXPECT_EQ(a.Scanline(2)[1], 0u);
  EXPECT_EQ(a.Scanline(3), nullptr);
  EXPECT_EQ(a.Scanline(-1), nullptr);
  // Rows are one block, top row first.
  EXPECT_EQ(a.Scanline(1), a.Bits() + 2);

  a.Scanline(0)[1] = 0x80402010;
  TvxBitmap b;
  b.Assign(a);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.Scanline(0)[1], 0x80402010u);
  // Image() wraps the bitmap's own memory, so its first scanline is the Bits pointer itself.
  EXPECT_EQ(b.Image().constScanLine(0), reinterpret_cast<const uchar*>(b.Bits()));  // no copy

  a.SetSize(-5, 4);  // nonsense sizes make an empty bitmap
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Bits(), nullptr);
  EXPECT_TRUE(a.Image().isNull());
}

// A 40x30 PNG with alpha 128 loads premultiplied, so green 200 becomes about 200*128/255 = 100. A
// file cut to its first 20 bytes and a missing file both fail, the first with an error text, and
// the earlier 40x30 content stays.
TEST(SceneBitmap, LoadsPicturesAndKeepsItselfOnBadFiles) {
  QTemporaryDir dir;
  QImage img(40, 30, QImage::Format_ARGB32);
  img.fill(QColor(10, 200, 30, 128));
  const QString good = dir.filePath("p.png");
  ASSERT_TRUE(img.save(good));
  TvxBitmap b;
  ASSERT_TRUE(b.LoadFromFile(good));
  EXPECT_EQ(b.Width(), 40);
  EXPECT_EQ(b.Height(), 30);
  EXPECT_EQ(b.Scanline(5)[5] >> 24, 128u);
  EXPECT_NEAR(int((b.Scanline(5)[5] >> 8) & 255), 100, 1);  // premultiplied green

  QFile trunc(dir.filePath("t.png"));
  ASSERT_TRUE(trunc.open(QIODevice::WriteOnly));
  QFile src(good);
  ASSERT_TRUE(src.open(QIODevice::ReadOnly));
  trunc.write(src.read(20));
  trunc.close();
  QString error;
  EXPECT_FALSE(b.LoadFromFile(trunc.fileName(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(b.LoadFromFile(dir.filePath("missing.jpg")));
  EXPECT_EQ(b.Width(), 40);  // unchanged
}

// vxImageRect places a w x h bitmap in a 531x291 area. With Fit, 1920x1200 scales by min(531/1920,
// 291/1200) to about 466x291 with offset (531-466)/2 = 32; 300x600 scales by 0.485 to 146x291 at x
// 192; 100x50 keeps its size at ((531-100)/2, (291-50)/2), truncated to (215, 120).
TEST(SceneImage, WrapModesPlaceTheBitmap) {
  const QSizeF area(531, 291);
  struct Case {
    TvxImageWrap wrap;
    int w, h;
    QRectF want;
  } cases[] = {
      {vgImageFit, 1920, 1200, QRectF(32, 0, 466, 291)},  // larger: scaled down, centred
      {vgImageFit, 100, 50, QRectF(215, 120, 100, 50)},   // smaller: own size, centred
      {vgImageFit, 300, 600, QRectF(192, 0, 146, 291)},
      {vgImageStretch, 100, 50, QRectF(0, 0, 531, 291)},
      {vgImageOriginal, 1920, 1200, QRectF(0, 0, 1920, 1200)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vxImageRect(c.wrap, c.w, c.h, area), c.want) << int(c.wrap) << " " << c.w;
}

// The bitmap is 200x100. Under Tile, (250, 120) maps to (50, 20) and (450, 250) to (50, 50), both
// in the left half. Under Original, content past the bitmap is transparent. Under Fit the bitmap
// is centred at x offset (531-200)/2 = 165, so (10, 10) is empty and x 205 lies 40 pixels in, in
// the left half.
TEST(SceneImage, TileRepeatsAndOriginalClips) {
  TvxTestScene t;
  TvxImage* img = t.Stage.imgView;
  FillHalves(img->Bitmap(), 200, 100, 0xFFFF0000, 0xFF0000FF);
  img->SetWrapMode(vgImageTile);
  QImage c = t.Stage.FrameLayer->RenderContent();
  EXPECT_EQ(c.pixel(50, 20), 0xFFFF0000u);
  EXPECT_EQ(c.pixel(150, 20), 0xFF0000FFu);
  EXPECT_EQ(c.pixel(250, 120), 0xFFFF0000u);  // second column, second row
  EXPECT_EQ(c.pixel(450, 250), 0xFFFF0000u);
  img->SetWrapMode(vgImageOriginal);
  c = t.Stage.FrameLayer->RenderContent();
  EXPECT_EQ(c.pixel(150, 20), 0xFF0000FFu);
  EXPECT_EQ(qAlpha(c.pixel(250, 120)), 0);
  img->SetWrapMode(vgImageFit);
  c = t.Stage.FrameLayer->RenderContent();
  EXPECT_EQ(qAlpha(c.pixel(10, 10)), 0);
  EXPECT_EQ(c.pixel(265 - 60, 145), 0xFFFF0000u);
}

// Setting 400 with range 0..360 clamps to 360 and reports once. Setting the current value, or
// clamping caused by SetMax, reports nothing. With a viewport of 10 the highest value is 100 - 10
// = 90. A cleared OnChange stops all reports.
TEST(SceneHud, TrackBarClampsAndReportsRealChangesOnly) {
  TvxHudTrackBar tb;
  int changes = 0;
  tb.OnChange = [&](QObject* s) {
    EXPECT_EQ(s, &tb);
    ++changes;
  };
  tb.SetRange(0, 360);
  tb.SetValue(400);
  EXPECT_EQ(tb.Value(), 360);
  EXPECT_EQ(changes, 1);
  tb.SetValue(360);
  EXPECT_EQ(changes, 1);
  tb.SetMax(100);  // clamps silently
  EXPECT_EQ(tb.Value(), 100);
  EXPECT_EQ(changes, 1);
  tb.SetViewportSize(10);
  tb.SetValue(100);
  EXPECT_EQ(tb.Value(), 90);
  tb.OnChange = nullptr;  // detached: nothing reported
  tb.SetValue(5);
  EXPECT_EQ(changes, 1);
}

// A turned bar keeps its centre and swaps width and height. For rot, the centre is (-39.314+50,
// 403.158+7.5) = (10.686, 410.658), so the 15x100 box starts at (3.19, 360.66), rounded to (3,
// 361); pos rounds the same way to (3, 138).
TEST(SceneHud, UprightTrackBarsFollowThePointer) {
  TvxLayout root;
  root.SetBounds(0, 0, 20, 466);
  auto* rot = new TvxHudTrackBar(&root);
  rot->SetBounds(-39.314f, 403.158f, 100, 15);
  rot->SetRotationAngle(-90);
  rot->SetRange(0, 360);
  auto* pos = new TvxHudTrackBar(&root);
  pos->SetBounds(-39.59f, 180.78f, 100, 15);
  pos->SetRotationAngle(90);
  pos->SetRange(-1, 1);
  // Standing upright within the 20-pixel column.
  EXPECT_EQ(rot->geometry(), QRect(3, 361, 15, 100));
  EXPECT_EQ(pos->geometry(), QRect(3, 138, 15, 100));
  auto press = [](QWidget* w, QPoint at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
  };
  // Turned -90 degrees the minimum is at the bottom, turned +90 at the top.
  press(rot, QPoint(7, 98));
  EXPECT_EQ(rot->Value(), 0);
  press(rot, QPoint(7, 1));
  EXPECT_EQ(rot->Value(), 360);
  press(rot, QPoint(7, 50));
  // The midpoint of the 100-pixel track should give about half of 360; 6 allows for pixel
  // rounding.
  EXPECT_NEAR(rot->Value(), 180, 6);
  press(pos, QPoint(7, 1));
  EXPECT_EQ(pos->Value(), -1);
  press(pos, QPoint(7, 98));
  EXPECT_EQ(pos->Value(), 1);
}

// The value label shows two decimals in the default locale: 1 gives "1,00" under pt-BR and "1.00"
// under en-US, and 0.256 gives "0,26". The earlier default locale is restored at the end.
TEST(SceneHud, CompoundTrackBarShowsValueInUserFormat) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  {
    TvxCompoundTrackBar c;
    c.SetText("Opacidade");
    c.SetRange(0, 1);
    c.SetValue(1);
    EXPECT_EQ(c.ValueLabel()->Text(), "1,00");
    int changes = 0;
    c.OnChange = [&](QObject* s) {
      EXPECT_EQ(s, &c);
      ++changes;
    };
    c.SetValue(0.256f);
    EXPECT_EQ(c.ValueLabel()->Text(), "0,26");
    EXPECT_EQ(changes, 1);
    // The track bar starts at x 100, to the right of the caption.
    EXPECT_EQ(c.TrackBar()->geometry(), QRect(100, 3, 133, 15));
  }
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  TvxCompoundTrackBar en;
  en.SetValue(1);
  EXPECT_EQ(en.ValueLabel()->Text(), "1.00");
  QLocale::setDefault(saved);
}

// Every SetItemIndex reports, even a repeat, and an index past the list reports -1. An activated
// signal from the inner box also reports.
TEST(SceneHud, ComboBoxAlwaysReportsItemIndex) {
  TvxHudComboBox box;
  box.SetItems({"Nenhum", "AffineTransform", "SmoothMagnify"});
  std::vector<int> seen;
  box.OnChange = [&](QObject*) { seen.push_back(box.ItemIndex()); };
  box.SetItemIndex(2);
  box.SetItemIndex(2);
  box.SetItemIndex(7);
  EXPECT_EQ(seen, std::vector<int>({2, 2, -1}));
  // A pick in the list reports too, even of the current item.
  box.SetItemIndex(1);
  seen.clear();
  emit box.Box()->activated(1);
  EXPECT_EQ(seen, std::vector<int>({1}));
}

TEST(SceneHud, CheckBoxAndCircleButtonAndColorBox) {
  TvxLayout root;
  root.SetBounds(0, 0, 300, 45);
  auto* check = new TvxHudCheckBox(&root);
  check->SetText("Efeitos Automático");
  int checks = 0;
  check->OnChange = [&](QObject*) { ++checks; };
  // The click checks the box; SetIsChecked(true) on the already-checked box reports nothing,
  // leaving one change.
  QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(5, 9));
  EXPECT_TRUE(check->IsChecked());
  check->SetIsChecked(true);
  EXPECT_EQ(checks, 1);

  // Buttons docked left sit from the edge in creation order.
  auto* play = new TvxHudCircleButton(&root);
  play->SetSize(50, 45);
  play->SetAlign(vaLeft);
  auto* pause = new TvxHudCircleButton(&root);
  pause->SetSize(42, 45);
  pause->SetAlign(vaLeft);
  QPainterPath tri;
  tri.addPolygon(QPolygonF({{0, 0}, {10, 5}, {0, 10}}));
  tri.closeSubpath();
  TvxPath* glyph = play->SetGlyph(tri, 0xFF45F105, QRectF(8, 4, 41, 37));
  EXPECT_EQ(play->geometry(), QRect(0, 0, 50, 45));
  EXPECT_EQ(pause->geometry(), QRect(50, 0, 42, 45));
  EXPECT_EQ(glyph->geometry(), QRect(8, 4, 41, 37));
  // The glyph takes no hits, so the click at the button's centre reaches the button.
  EXPECT_FALSE(glyph->HitTest());
  int clicks = 0;
  play->OnClick = [&](QObject* s) { clicks += s == play; };
  QTest::mouseClick(play, Qt::LeftButton, Qt::NoModifier, QPoint(25, 22));
  EXPECT_EQ(clicks, 1);
  // The glyph is painted in its colour inside its box.
  const QImage shot = play->grab().toImage();
  // Point (14, 22) lies inside the triangle's 41x37 box, so it carries the glyph colour.
  EXPECT_EQ(shot.pixelColor(8 + 6, 4 + 18).rgb(), QColor(0x45, 0xF1, 0x05).rgb());

  TvxHudComboColorBox color(&root);
  std::vector<QString> seen;
  color.OnChange = [&](QObject*) { seen.push_back(color.ColorText()); };
  // Both #AARRGGBB and #RRGGBB are accepted, the latter reported as #FF00FF00; "red" is rejected
  // without a report, and SetColor with the unchanged colour reports nothing.
  EXPECT_TRUE(color.SetColorText("#80FF0000"));
  EXPECT_FALSE(color.SetColorText("red"));
  EXPECT_TRUE(color.SetColorText("#00FF00"));
  color.SetColor(0xFF00FF00);
  EXPECT_EQ(seen, std::vector<QString>({"#80FF0000", "#FF00FF00"}));
}

// Animations are checked by the values they write, not by wall-clock
// moments, so a loaded machine only makes them slower.
TEST(SceneAnimation, FloatPropertyRunsFromItsCurrentValue) {
  TvxHudTrackBar bar;
  bar.SetRange(0, 1);
  bar.SetValue(0.2f);
  std::vector<float> seen;
  bar.OnChange = [&](QObject*) { seen.push_back(bar.Value()); };
  QElapsedTimer clock;
  clock.start();
  // The duration is in seconds, so 0.3 means at least 290 ms below. The QPointer clears when the
  // animation is deleted at its end, which ends the 5-second wait loop.
  QPointer<QAbstractAnimation> a = AnimateFloat(&bar, "Value", 1.0f, 0.3f);
  ASSERT_TRUE(a);
  EXPECT_TRUE(seen.empty());  // it runs after the call returns
  while (a && clock.elapsed() < 5000) QTest::qWait(10);
  EXPECT_GE(clock.elapsed(), 290);
  EXPECT_FLOAT_EQ(bar.Value(), 1.0f);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));  // linear from 0.2 up
  EXPECT_GT(seen.front(), 0.2f);
  EXPECT_LT(seen.front(), 0.9f);
  // A property the target does not have yields no animation.
  EXPECT_EQ(AnimateFloat(&bar, "NoSuchProperty", 1, 1), nullptr);
}

TEST(SceneAnimation, DelayedRunStartsFromTheValueAtTheCall) {
  TvxHudTrackBar bar;
  bar.SetRange(0, 1);
  bar.SetValue(0.5f);
  // A 0.3 s delay plus a 0.1 s run gives at least 390 ms. The start value 0.5 is taken at the
  // call, so the later 0.9 is overwritten once the run starts.
  QPointer<QAbstractAnimation> a = AnimateFloat(&bar, "Value", 1.0f, 0.1f, 0.3f);
  bar.SetValue(0.9f);
  std::vector<float> seen;
  bar.OnChange = [&](QObject*) { seen.push_back(bar.Value()); };
  QElapsedTimer clock;
  clock.start();
  while (a && clock.elapsed() < 5000) QTest::qWait(10);
  EXPECT_GE(clock.elapsed(), 390);
  ASSERT_FALSE(seen.empty());
  EXPECT_LT(seen.front(), 0.9f);  // back to the value at the call, then up
  EXPECT_FLOAT_EQ(bar.Value(), 1.0f);
}

TEST(SceneAnimation, WaitReturnsAtTheEnd) {
  TvxHudTrackBar bar;
  bar.SetRange(0, 1);
  QElapsedTimer clock;
  clock.start();
  // The call blocks for the 0.1 s delay plus the 0.2 s run, about 300 ms in all.
  AnimateFloatWait(&bar, "Value", 0.75f, 0.2f, 0.1f);
  EXPECT_GE(clock.elapsed(), 290);
  EXPECT_FLOAT_EQ(bar.Value(), 0.75f);
}

TEST(SceneAnimation, DiesWithItsTarget) {
  auto* bar = new TvxHudTrackBar;
  // A 10-second run is still going when the target is deleted, so the clear QPointer shows the
  // animation went with it.
  QPointer<QAbstractAnimation> a = AnimateFloat(bar, "Value", 1.0f, 10.0f);
  ASSERT_TRUE(a);
  delete bar;
  EXPECT_FALSE(a);
}
