// The stage's camera rig and projection, pointer/wheel/drop delivery to the
// root object, and the docking of HUD layers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

#include "vx_test_scene.h"

namespace {
// Pi to double precision, used only to turn the degree values below into radians for std::sin,
// std::cos and std::tan.
constexpr double kPi = 3.14159265358979323846;

// Delivers the event synchronously, so the root's handlers have already run when Send returns.
// `button` is the button that changed and `buttons` is the state after the event: a move while
// dragging passes NoButton with LeftButton held.
void Send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// `delta` is the vertical angle delta in eighths of a degree, so 120 is one notch. The pixel delta
// stays empty.
void Wheel(QWidget* w, QPointF at, int delta) {
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(SceneStage, RigStartsTwentyDegreesRoundAtFourteenUnits) {
  TvxTestScene t;
  // Two gimbals of 10 degrees about Z turn the camera 20 degrees round the centre.
  const TdxVector cam = t.Stage.Camera1->AbsolutePosition();
  // Worked: 14 * sin 20° ≈ 14 * 0.342 ≈ 4.788 and -14 * cos 20° ≈ -13.156, so the camera sits 14
  // units from the centre, turned 20 degrees from the -Y axis.
  EXPECT_NEAR(cam.X, 14 * std::sin(20 * kPi / 180), 1e-4);
  EXPECT_NEAR(cam.Y, -14 * std::cos(20 * kPi / 180), 1e-4);
  EXPECT_NEAR(cam.Z, 0, 1e-5);
  EXPECT_EQ(t.Stage.FrameLayer->ContentSize(), QSize(531, 291));
  // The image view is sized to the frame layer's content, in the same units.
  EXPECT_EQ(t.Stage.imgView->Size(), QSizeF(531, 291));

  // The camera looks through the rig's centre: the origin lands mid-scene.
  QPointF px;
  ASSERT_TRUE(t.Scene->Project({0, 0, 0}, px));
  // 683 and 343 are half of the default 1366 x 686 scene, so the origin projects to the exact
  // centre.
  EXPECT_NEAR(px.x(), 683, 1e-3);
  EXPECT_NEAR(px.y(), 343, 1e-3);
  // A point 0.5 up lands f * 0.5 / 14 pixels higher, f from the 45-degree view.
  const double f = 343 / std::tan(22.5 * kPi / 180);
  ASSERT_TRUE(t.Scene->Project({0, 0, 0.5f}, px));
  EXPECT_NEAR(px.y(), 343 - f * 0.5 / 14, 1e-2);
  EXPECT_NEAR(px.x(), 683, 1e-3);
}

TEST(SceneStage, WheelNotchMovesCameraAlongItsAxis) {
  TvxTestScene t;
  TdxCamera* cam = t.Stage.Camera1;
  // The viewer's wheel rule: 0.3 scene units per notch along the camera's Y.
  t.Stage.Root1->OnMouseWheel = [cam](QObject*, TvxShiftState, int delta, const QPointF&, bool&) {
    // Worked: the camera's local Y starts at -14, so one notch (+120) gives -14 + 0.3 = -13.7, and
    // -240 (two notches back) then gives -13.7 - 0.6 = -14.3.
    cam->Position().SetY(cam->Position().Y() + float(delta) / 120.f * 0.3f);
  };
  Wheel(t.Scene.get(), QPointF(700, 300), 120);
  EXPECT_NEAR(cam->Position().Y(), -13.7, 1e-5);
  const TdxVector w = cam->AbsolutePosition();
  // The rig turns the camera about Z only, so the world distance in the XY plane equals the local
  // distance: 13.7 after one notch.
  EXPECT_NEAR(std::hypot(w.X, w.Y), 13.7, 1e-4);
  Wheel(t.Scene.get(), QPointF(700, 300), -240);
  EXPECT_NEAR(cam->Position().Y(), -14.3, 1e-5);

  // Closer means larger: the layer's top edge moves away from the centre.
  QPointF far, near;
  cam->Position().SetY(-14);
  // The same point above the origin is projected from two camera distances. Projection results are
  // not checked here because both points lie in view.
  t.Scene->Project({0, 0, 2.925f}, far);
  cam->Position().SetY(-13.7f);
  t.Scene->Project({0, 0, 2.925f}, near);
  EXPECT_LT(near.y(), far.y());
}

TEST(SceneStage, PointerEventsReachRootInScenePixels) {
  TvxTestScene t;
  // A 25-pixel top HUD strip. The move to y = 10 below falls inside it.
  TdxGUIObjectLayer top(t.Scene.get(), vaTop, 1366, 25);
  std::vector<std::string> log;
  TdxVisualObject* root = t.Stage.Root1;
  root->OnMouseDown = [&](QObject* s, TvxMouseButton b, TvxShiftState sh, float x, float y,
                          const TdxVector&, const TdxVector& dir) {
    EXPECT_EQ(s, root);
    // The ray direction handed to handlers is expected to be unit length.
    EXPECT_NEAR(std::hypot(std::hypot(dir.X, dir.Y), dir.Z), 1, 1e-4);
    log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(int(x)) + "," +
                  std::to_string(int(y)) + (sh & ssLeft ? " L" : ""));
  };
  root->OnMouseMove = [&](QObject*, TvxShiftState sh, float x, float y, const TdxVector&,
                          const TdxVector&) {
    log.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y)) +
                  (sh & ssLeft ? " L" : ""));
  };
  root->OnMouseUp = [&](QObject*, TvxMouseButton, TvxShiftState, float x, float y,
                        const TdxVector&, const TdxVector&) {
    log.push_back("up " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  QWidget* s = t.Scene.get();
  // Expected log: the plain move has no " L"; the press logs button 0 with ssLeft; the move at
  // (420, 10) over the HUD logs nothing; the release still reaches the root.
  Send(s, QEvent::MouseMove, {400, 150}, Qt::NoButton, Qt::NoButton);
  Send(s, QEvent::MouseButtonPress, {410, 160}, Qt::LeftButton, Qt::LeftButton);
  // Without capture a pressed pointer over the HUD belongs to no scene object.
  Send(s, QEvent::MouseMove, {420, 10}, Qt::NoButton, Qt::LeftButton);
  Send(s, QEvent::MouseButtonRelease, {420, 170}, Qt::LeftButton, Qt::NoButton);
  // With capture (set while handling the press, as the viewer does) it stays on the root.
  root->OnMouseDown = [&](QObject*, TvxMouseButton, TvxShiftState, float, float, const TdxVector&,
                          const TdxVector&) { root->SetAutoCapture(true); };
  Send(s, QEvent::MouseButtonPress, {500, 200}, Qt::LeftButton, Qt::LeftButton);
  Send(s, QEvent::MouseMove, {510, 10}, Qt::NoButton, Qt::LeftButton);
  // (2000, -50) lies outside the 1366 x 686 scene. With capture it still reaches the root, and its
  // coordinates are passed through unclamped.
  Send(s, QEvent::MouseMove, {2000, -50}, Qt::NoButton, Qt::LeftButton);
  Send(s, QEvent::MouseButtonRelease, {2000, -50}, Qt::LeftButton, Qt::NoButton);
  const std::vector<std::string> want = {"move 400,150", "down 0 410,160 L", "up 420,170",
                                         "move 510,10 L", "move 2000,-50 L", "up 2000,-50"};
  EXPECT_EQ(log, want);
}

TEST(SceneStage, DropsReachRootWithTheirFiles) {
  TvxTestScene t;
  TvxDragObject got;
  bool dropped = false;
  t.Stage.Root1->OnDragOver = [](QObject*, const TvxDragObject&, const QPointF&, bool& accept) {
    // Accepting here is what the isAccepted check after the drag-enter expects.
    accept = true;
  };
  t.Stage.Root1->OnDragDrop = [&](QObject*, const TvxDragObject& d, const QPointF&) {
    got = d;
    dropped = true;
  };
  QMimeData mime;
  // The space in "a b.png" checks that Files carries plain local paths, not percent-encoded URLs.
  mime.setUrls({QUrl::fromLocalFile("/tmp/a b.png"), QUrl::fromLocalFile("/tmp/c.mp4")});
  QDragEnterEvent enter(QPoint(600, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Straight to the widget: the application's drag bookkeeping expects a real drag.
  QObject* scene = t.Scene.get();
  scene->event(&enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(600, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  scene->event(&drop);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(got.Files, QStringList({"/tmp/a b.png", "/tmp/c.mp4"}));

  QMimeData text;
  text.setText("hello");
  // This drop has no drag-enter before it. It overwrites `got`, so the empty Files also shows that
  // no paths remain from the earlier drop.
  QDropEvent dropText(QPointF(600, 300), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  scene->event(&dropText);
  EXPECT_TRUE(got.Files.isEmpty());
  EXPECT_EQ(got.Text, "hello");
}

TEST(SceneStage, HudLayersDockTopBottomThenSides) {
  TvxTestScene t;
  TdxScene* s = t.Scene.get();
  // The window's layers, bottom ones ordered from the edge inwards.
  auto* pnTop = new TdxGUIObjectLayer(s, vaTop, 1366, 25);
  auto* pnMovie = new TdxGUIObjectLayer(s, vaBottom, 1366, 45);
  auto* pnThumbs = new TdxGUIObjectLayer(s, vaBottom, 1366, 130);
  auto* pnLeft = new TdxGUIObjectLayer(s, vaLeft, 20, 466);
  auto* pnRigth = new TdxGUIObjectLayer(s, vaRight, 20, 466);
  auto* bottomBar = new TdxGUIObjectLayer(s, vaBottom, 1366, 20);
  // A lower dock order sits nearer the edge. Hidden layers take no space, so each show or hide
  // restacks the layers above them.
  pnThumbs->SetDockOrder(0);
  pnMovie->SetDockOrder(1);
  bottomBar->SetDockOrder(2);
  pnMovie->hide();
  pnThumbs->hide();

  EXPECT_EQ(pnTop->geometry(), QRect(0, 0, 1366, 25));
  // Worked: only bottomBar is visible at the bottom, so it sits at 686 - 20 = 666. The sides fill
  // 25..666, which is 641 high, and ignore their requested 466.
  EXPECT_EQ(bottomBar->geometry(), QRect(0, 666, 1366, 20));
  EXPECT_EQ(pnLeft->geometry(), QRect(0, 25, 20, 641));
  EXPECT_EQ(pnRigth->geometry(), QRect(1346, 25, 20, 641));
  EXPECT_EQ(pnTop->Root()->Size(), QSizeF(1366, 25));

  pnThumbs->show();
  // Thumbs (order 0) take the edge at 686 - 130 = 556. bottomBar (order 2) moves up to 556 - 20 =
  // 536.
  EXPECT_EQ(pnThumbs->geometry(), QRect(0, 556, 1366, 130));
  EXPECT_EQ(bottomBar->geometry(), QRect(0, 536, 1366, 20));
  pnMovie->show();
  // Movie (order 1) slots between them at 556 - 45 = 511. The bar goes to 491, and the sides
  // shrink to 491 - 25 = 466.
  EXPECT_EQ(pnMovie->geometry(), QRect(0, 511, 1366, 45));
  EXPECT_EQ(bottomBar->geometry(), QRect(0, 491, 1366, 20));
  EXPECT_EQ(pnLeft->geometry(), QRect(0, 25, 20, 466));
  EXPECT_EQ(pnRigth->geometry(), QRect(1346, 25, 20, 466));
  EXPECT_EQ(pnLeft->Root()->Size(), QSizeF(20, 466));

  pnThumbs->hide();
  EXPECT_EQ(pnMovie->geometry(), QRect(0, 641, 1366, 45));
  EXPECT_EQ(bottomBar->geometry(), QRect(0, 621, 1366, 20));
  // With thumbs hidden, movie and bar together take 45 + 20 = 65 pixels at the bottom.
  EXPECT_EQ(pnLeft->geometry().height(), 686 - 25 - 65);

  // A wider window widens the edge layers.
  s->resize(1600, 800);
  EXPECT_EQ(pnTop->geometry(), QRect(0, 0, 1600, 25));
  // Sizes along the docking edge are recomputed from the scene: right x = 1600 - 20, height 800 -
  // 25 - 65 = 710.
  EXPECT_EQ(pnRigth->geometry(), QRect(1580, 25, 20, 800 - 25 - 65));
}

TEST(SceneStage, PointerOverHudGoesToTheHudNotTheRoot) {
  TvxTestScene t;
  auto* top = new TdxGUIObjectLayer(t.Scene.get(), vaTop, 1366, 25);
  // The HUD's root widget, not the scene, is hit at y = 10. Below the strip the scene itself is
  // hit. This relies on the window being shown by TvxTestScene.
  EXPECT_EQ(QApplication::widgetAt(t.Scene->mapToGlobal(QPoint(300, 10))), top->Root());
  EXPECT_EQ(QApplication::widgetAt(t.Scene->mapToGlobal(QPoint(300, 300))), t.Scene.get());
}
