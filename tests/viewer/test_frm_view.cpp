// The main window as built, and its gallery, pointer, automatic and view
// handlers driven through real Qt events on the scene.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <memory>
#include <set>

#include "platform/scene/dx_shader_host.h"
#include "scene_bindings/dx_vgimagefx.h"
#include "viewer/uFrmView.h"
#include "viewer/view_gallery.h"
#include "viewer/view_settings.h"
#include "viewer/view_startup.h"

namespace {

// Tests the viewer's main window, TFrmView, by driving it through real Qt events. The FrmView
// fixture builds and shows a new window for each test. Its helpers send mouse and wheel events
// straight to the scene widget, and Over maps a pixel of the picture to a point on the scene
// through the frame layer's matrix and the scene's projection. Tests read the window's state right
// after each event, because sendEvent delivers it at once. Runtime is set in main before
// RUN_ALL_TESTS and reset after it, and each test that captures errors with vxSetErrorHandler
// clears the handler with nullptr before it checks the results.
TViewerRuntime* Runtime = nullptr;

// Each test gets a new window that is shown and exposed, so geometry and projection are valid.
// TearDown destroys it, so ticked menus, slider values and running timers never carry over to the
// next test.
class FrmView : public ::testing::Test {
 protected:
  void SetUp() override {
    View = std::make_unique<TFrmView>();
    View->show();
    // An ASSERT inside SetUp stops the test before its body runs if the window never gets exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
  }
  void TearDown() override { View.reset(); }

  TdxScene* Scene() const { return View->dxScene1; }

  // The local point is given with its global twin from mapToGlobal. sendEvent delivers it
  // synchronously, so the handler has run by the time Send returns.
  void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, Scene()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(Scene(), &e);
  }
  void Move(QPointF at, Qt::MouseButtons held = Qt::NoButton) {
    Send(QEvent::MouseMove, at, Qt::NoButton, held);
  }
  void Press(QPointF at, Qt::MouseButton b) { Send(QEvent::MouseButtonPress, at, b, b); }
  // The held buttons are empty because no button is down once the release is delivered.
  void Release(QPointF at, Qt::MouseButton b) { Send(QEvent::MouseButtonRelease, at, b, {}); }
  // A delta of 120 is one wheel notch in Qt's angle units. The pixel delta is zero and the
  // position is fixed, so only the notch count matters.
  void Wheel(int delta) {
    const QPointF at(500, 300);
    QWheelEvent e(at, Scene()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Scene(), &e);
  }

  // Where a pixel of the picture area lands in the scene.
  QPointF Over(double cx, double cy) const {
    TdxObjectLayer* l = View->FrameLayer;
    const QSize s = l->ContentSize();
    // Converts a content pixel to layer-local coordinates: x runs from -Width/2 to +Width/2, and z
    // is flipped because pixel y grows downward. For the 531×291 content, cx = 265.5 gives local x
    // 0, and cy = 0 gives z = +Depth/2.
    const QVector3D local(float((cx / s.width() - 0.5) * l->Width()), 0, float((0.5 - cy / s.height()) * l->Depth()));
    // AbsoluteMatrix includes the parent rig, so the Dummy1 and Dummy2 rotations are applied
    // before projecting.
    const QVector3D w = l->AbsoluteMatrix().map(local);
    QPointF px;
    // A failed projection is recorded as a test failure, but the caller still receives px.
    EXPECT_TRUE(Scene()->Project({w.x(), w.y(), w.z()}, px));
    return px;
  }

  // Walks the catalogue in its own order and keeps the names whose component exists and is
  // enabled, so a single-name vector compares exactly.
  std::vector<std::string> EnabledEffects() const {
    std::vector<std::string> out;
    for (const TEffectComponentRec& c : EffectComponents())
      if (TvxImageFXEffect* e = View->Effect(c.Name); e && e->Enabled()) out.push_back(c.Name);
    return out;
  }

  std::unique_ptr<TFrmView> View;
};

// findChild searches the whole subtree by objectName. A missing name or a child of another type
// yields null.
template <class T>
T* Child(QObject* root, const char* name) {
  return root->findChild<T*>(QString::fromLatin1(name));
}

TEST_F(FrmView, ComponentsAreBuiltWithTheirNamesAndStartValues) {
  const char* names[] = {
      "dxScene1", "Root1", "Dummy1", "Dummy2", "Camera1", "FrameLayer",
      "pnTop", "Root2", "CompoundTrackBar1", "cbxMouse", "lbEffects", "cbxEffects", "pnMovie",
      "Root4", "VolumeBar", "PositionTrack", "btnPlay", "btnPause", "btnStop", "Path1", "Path2",
      "Path3", "pnThumbs", "Root5", "imgThumbs", "pnLeft", "Root6", "tbRotateY", "tbRotateZ",
      "tbRotateX", "pnRigth", "Root7", "tbPositionZ", "tbPositionY", "tbPositionX",
      "GUIObjectLayer1", "Root8", "tbScaleX", "tbScaleY", "tbScaleZ", "HudComboColorBox1",
      "HudComboColorBox2", "VideoWindow1", "ImageEnView1", "Timer1", "tmrEffects", "mnMenu"};
  // Streaming the name into the expectation makes a failure say which component is missing.
  for (const char* n : names) EXPECT_NE(Child<QObject>(View.get(), n), nullptr) << n;
  // The layer's 2D content is a tree of its own.
  EXPECT_EQ(View->Root3, View->FrameLayer->Content());
  EXPECT_EQ(View->Root3->objectName(), "Root3");
  EXPECT_EQ(Child<TvxImage>(View->Root3, "imgView"), View->imgView);

  EXPECT_EQ(View->windowTitle(), "Pixomir 3D");
  EXPECT_EQ(View->TitleItem0->text(), "Pixomir 3D");
  EXPECT_EQ(View->mnMenu->cornerWidget(Qt::TopLeftCorner), View->TitleItem0);
  EXPECT_EQ(View->mnMenu->cornerWidget(Qt::TopRightCorner), View->TitleItem1);
  EXPECT_FALSE(View->TitleItem1->text().isEmpty());
  EXPECT_TRUE(View->InternalEngine());

  // Scene, rig and layer.
  EXPECT_EQ(Scene()->Quality(), dxLowQuality);
  EXPECT_EQ(Scene()->Fill(), 0xFF1F07B5u);
  EXPECT_EQ(Scene()->Ambient(), 0xFF202020u);
  EXPECT_EQ(Scene()->Camera(), View->Camera1);
  EXPECT_FLOAT_EQ(View->Camera1->Position().Y(), -14);
  EXPECT_FLOAT_EQ(View->Dummy1->RotationAngle().Z(), 10);
  EXPECT_FLOAT_EQ(View->Dummy2->RotationAngle().Z(), 10);
  EXPECT_FLOAT_EQ(View->FrameLayer->Position().Z(), 0.5f);
  EXPECT_EQ(View->FrameLayer->ContentSize(), QSize(531, 291));
  EXPECT_FALSE(View->FrameLayer->HitTest());
  EXPECT_EQ(View->imgView->WrapMode(), vgImageFit);
  EXPECT_EQ(View->imgView->Bitmap().Width(), 1920);
  EXPECT_EQ(View->imgView->Bitmap().Height(), 1200);

  // Top bar.
  EXPECT_FLOAT_EQ(View->CompoundTrackBar1->Value(), 1);
  EXPECT_EQ(View->CompoundTrackBar1->Text(), "Opacidade");
  EXPECT_FALSE(View->cbxMouse->IsChecked());
  EXPECT_EQ(View->cbxMouse->Text(), QString::fromUtf8("Efeitos Automático"));
  EXPECT_EQ(View->lbEffects->Text(), "Galeria de Efeitos");
  // ASSERT here because the loop below reads every gallery index up to kGalleryCount.
  ASSERT_EQ(View->cbxEffects->Count(), kGalleryCount);
  for (int i = 0; i < kGalleryCount; ++i)
    EXPECT_EQ(View->cbxEffects->ItemText(i), QString::fromUtf8(GalleryEntry(i)->Caption));
  // The caption is compared with its trailing space, so that space is part of the entry.
  EXPECT_EQ(View->cbxEffects->ItemText(29), "Sharpen ");
  EXPECT_EQ(View->cbxEffects->ItemIndex(), 30);

  // The 57 components: all there, all off, stored values in place.
  for (const TEffectComponentRec& c : EffectComponents()) {
    TvxImageFXEffect* e = View->Effect(c.Name);
    ASSERT_NE(e, nullptr) << c.Name;
    EXPECT_STREQ(e->metaObject()->className(), c.ClassName);
    EXPECT_EQ(e->parent(), View->imgView);
  }
  EXPECT_TRUE(EnabledEffects().empty());
  // Components can exist without a filter, so the stored colour is only checked when one is
  // present.
  if (View->Effect("FillEffect1")->Filter()) {
    EXPECT_EQ(View->Effect("FillEffect1")->property("Color").toUInt(), 0xFF203040u);
  }

  // Sliders.
  for (int i = 0; i < kLayerSliderCount; ++i) {
    const TLayerSlider& s = LayerSliders()[i];
    auto* t = Child<TvxHudTrackBar>(View.get(), s.Name);
    ASSERT_NE(t, nullptr) << s.Name;
    EXPECT_EQ(t->Min(), s.Min) << s.Name;
    EXPECT_EQ(t->Max(), s.Max) << s.Name;
    EXPECT_EQ(t->Value(), s.Start) << s.Name;
    EXPECT_TRUE(t->Tracking());
  }
  // These are the track bars' own widget rotations, not the layer's.
  EXPECT_FLOAT_EQ(View->tbRotateX->RotationAngle(), -90);
  EXPECT_FLOAT_EQ(View->tbPositionX->RotationAngle(), 90);
  EXPECT_EQ(View->VolumeBar->Value(), 0);
  EXPECT_EQ(View->PositionTrack->Max(), 1);

  // Visibility at start.
  for (QWidget* w : {static_cast<QWidget*>(View->pnTop), static_cast<QWidget*>(View->pnLeft),
                     static_cast<QWidget*>(View->pnRigth),
                     static_cast<QWidget*>(View->GUIObjectLayer1)})
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  // The movie and thumbnail layers and both media views start hidden.
  for (QWidget* w : {static_cast<QWidget*>(View->pnMovie), static_cast<QWidget*>(View->pnThumbs),
                     View->VideoWindow1, View->ImageEnView1})
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();

  // Timers.
  EXPECT_FALSE(View->tmrEffects->isActive());
  EXPECT_EQ(View->tmrEffects->interval(), 2000);
  EXPECT_FALSE(View->Timer1->isActive());
  EXPECT_EQ(View->Timer1->interval(), 1000);
}

// Each action's data() holds its tag as an int, and the checked state shows which item of each
// group starts ticked.
TEST_F(FrmView, MenusCarryTagsGroupsAndTicks) {
  struct TItem {
    QAction* Action;
    const char* Caption;
    int Tag;
    bool Ticked;
  };
  const TItem items[] = {
      {View->mnFiles, "Adicionar Imagens", 0, false},
      {View->mnFolder, "Adicionar Pasta de Imagens", 0, false},
      {View->mnMovies, "Adicionar Videos", 0, false},
      {View->mnQuality, "Low Quality", 0, true},
      {View->HighQuality1, "High Quality", 1, false},
      {View->SuperHighQuality1, "Super High Quality", 2, false},
      {View->mnImageMode, "Fit", 0, true},
      {View->N21, "Original", 1, false},
      {View->N31, "Stretch", 2, false},
      {View->N41, "Tile", 3, false},
      {View->mnMovie, "Interno", 0, true},
      {View->E1, "Externo", 1, false},
      {View->mnSobre, "Sobre", 0, false},
  };
  for (const TItem& i : items) {
    EXPECT_EQ(i.Action->text(), QString::fromUtf8(i.Caption));
    EXPECT_EQ(i.Action->data().toInt(), i.Tag) << i.Caption;
    EXPECT_EQ(i.Action->isChecked(), i.Ticked) << i.Caption;
  }
  EXPECT_TRUE(View->N1->isSeparator());
  EXPECT_EQ(View->A1->title(), "Arquivo");
  EXPECT_EQ(View->C1->title(), QString::fromUtf8("Configurações"));
  EXPECT_EQ(View->S1->title(), "Ajuda");

  // Radio groups: choosing ticks the item and unticks the rest of its group only.
  View->SuperHighQuality1->trigger();
  EXPECT_TRUE(View->SuperHighQuality1->isChecked());
  EXPECT_FALSE(View->mnQuality->isChecked());
  EXPECT_TRUE(View->mnImageMode->isChecked());
  EXPECT_EQ(Scene()->Quality(), dxSuperHighQuality);
  View->N31->trigger();
  EXPECT_TRUE(View->N31->isChecked());
  EXPECT_FALSE(View->mnImageMode->isChecked());
  EXPECT_TRUE(View->SuperHighQuality1->isChecked());

  // The tick shows the engine in use.
  View->E1->trigger();
  EXPECT_FALSE(View->mnMovie->isChecked());
  EXPECT_TRUE(View->E1->isChecked());
  EXPECT_FALSE(View->InternalEngine());
  View->mnMovie->trigger();
  EXPECT_TRUE(View->mnMovie->isChecked());
  EXPECT_FALSE(View->E1->isChecked());
  EXPECT_TRUE(View->InternalEngine());
}

// The top bar is 25 high and the bottom layer is 20 high. Showing pnThumbs (130) and then pnMovie
// (45) pushes the stack upward. With h = 600 the side layers are 555 high, and with both panels
// shown they shrink to 600 - 25 - 195 = 380, where 195 = 130 + 45 + 20.
TEST_F(FrmView, BottomLayersStackAndGiveRoomBack) {
  const int h = Scene()->height();
  auto top = [&] { return View->GUIObjectLayer1->geometry().top(); };
  EXPECT_EQ(View->GUIObjectLayer1->geometry().bottom() + 1, h);
  EXPECT_EQ(View->GUIObjectLayer1->height(), 20);
  EXPECT_EQ(View->pnTop->geometry(), QRect(0, 0, Scene()->width(), 25));
  // The side layers take the height between the top bar and the bottom stack.
  EXPECT_EQ(View->pnLeft->geometry(), QRect(0, 25, 20, h - 25 - 20));
  EXPECT_EQ(View->pnRigth->geometry(), QRect(Scene()->width() - 20, 25, 20, h - 25 - 20));

  const int start = top();
  View->pnThumbs->show();
  // processEvents lets the layout pass triggered by show or hide run before the geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(top(), start - 130);
  EXPECT_EQ(View->pnThumbs->geometry().bottom() + 1, h);
  View->pnMovie->show();
  QApplication::processEvents();
  EXPECT_EQ(top(), start - 130 - 45);
  EXPECT_EQ(View->pnMovie->geometry().bottom() + 1, h - 130);
  EXPECT_EQ(View->pnLeft->height(), h - 25 - 195);
  View->pnThumbs->hide();
  QApplication::processEvents();
  EXPECT_EQ(top(), start - 45);
  View->pnMovie->hide();
  QApplication::processEvents();
  EXPECT_EQ(top(), start);
}

TEST_F(FrmView, ChoosingAnEntryEnablesExactlyItsComponent) {
  // The list includes -1 and 57, which lie outside 0..56. Where GalleryComponent returns null,
  // nothing may be enabled. Repeating 30 shows that switching away disables the previous component
  // and re-choosing it works.
  for (int i : {5, 30, 0, 57, 30, 36, -1, 1}) {
    View->cbxEffects->SetItemIndex(i);
    const char* comp = GalleryComponent(i);
    if (comp)
      EXPECT_EQ(EnabledEffects(), std::vector<std::string>{comp}) << i;
    else
      EXPECT_TRUE(EnabledEffects().empty()) << i;
  }
}

TEST_F(FrmView, FirstMoveEnablesSmoothMagnifyAtThePointer) {
  TvxSmoothMagnifyEffect* e = qobject_cast<TvxSmoothMagnifyEffect*>(View->Effect("SmoothMagnifyEffect1"));
  ASSERT_NE(e, nullptr);
  // Skips the test rather than failing it when the filter is absent.
  if (!e->Filter()) GTEST_SKIP() << "SmoothMagnify is not in the catalogue yet";
  ASSERT_FALSE(e->Enabled());
  Move(Over(212, 183));
  EXPECT_TRUE(e->Enabled());
  EXPECT_EQ(e->Center(), vxPoint(212, 183));
  // A point a fraction of a pixel from the corner gives centre 0,0, so the centre is held in whole
  // picture pixels.
  Move(Over(0.2, 0.2));
  EXPECT_EQ(e->Center(), vxPoint(0, 0));
  // Off the layer the centre stays where it was.
  Move({5, 40});
  EXPECT_EQ(e->Center(), vxPoint(0, 0));
  EXPECT_EQ(EnabledEffects(), std::vector<std::string>{"SmoothMagnifyEffect1"});
}

// A left drag rotates by one degree per pixel. The 10-pixel move to the right adds 10 to Dummy1's
// Z, and the 4-pixel move up subtracts 4 from Dummy2's X. Neither move reaches the effect.
TEST_F(FrmView, LeftDragOrbitsTheCameraAndChangesNoEffect) {
  View->cbxEffects->SetItemIndex(17);  // Magnify follows the pointer
  auto* magnify = qobject_cast<TvxMagnifyEffect*>(View->Effect("MagnifyEffect1"));
  ASSERT_NE(magnify, nullptr);
  Move({450, 200});
  const TvxPoint before = magnify->Center();
  const float z = View->Dummy1->RotationAngle().Z(), x = View->Dummy2->RotationAngle().X();

  Press({500, 300}, Qt::LeftButton);
  EXPECT_TRUE(View->Pressed());
  Move({510, 300}, Qt::LeftButton);
  EXPECT_FLOAT_EQ(View->Dummy1->RotationAngle().Z(), z + 10);
  EXPECT_FLOAT_EQ(View->Dummy2->RotationAngle().X(), x);
  Move({510, 296}, Qt::LeftButton);
  EXPECT_FLOAT_EQ(View->Dummy2->RotationAngle().X(), x - 4);
  EXPECT_EQ(magnify->Center(), before);
  Release({510, 296}, Qt::LeftButton);
  EXPECT_FALSE(View->Pressed());

  // With only the right button held, a move drives the effect as a plain move.
  const QPointF over = Over(120, 160);
  // A move with the right button held leaves Pressed off, so it is handled as a plain move and the
  // rig rotation stays at z + 10.
  Press(over, Qt::RightButton);
  Move(over, Qt::RightButton);
  Release(over, Qt::RightButton);
  EXPECT_FLOAT_EQ(View->Dummy1->RotationAngle().Z(), z + 10);
  if (magnify->Filter()) {
    EXPECT_EQ(magnify->Center(), vxPoint(120, 160));
  }
}

TEST_F(FrmView, WheelMovesTheCameraByAFixedStepPerNotch) {
  // One notch up moves the camera from -14 to -13.7. Two notches down then move it to -14.3, so
  // each notch is 0.3 in either direction and only Y changes.
  Wheel(120);
  EXPECT_NEAR(View->Camera1->Position().Y(), -13.7, 1e-5);
  Wheel(-240);
  EXPECT_NEAR(View->Camera1->Position().Y(), -14.3, 1e-5);
  EXPECT_FLOAT_EQ(View->Camera1->Position().X(), 0);
  EXPECT_FLOAT_EQ(View->Camera1->Position().Z(), 0);
}

// Every move row reaches real properties of its component: after a few moves
// something the row writes has changed.
TEST_F(FrmView, EveryMoveRowChangesItsComponent) {
  // Starts at 1 and skips entries without a move row. Each of the six moves lands on a different
  // point, 37 pixels right and 23 down from the last.
  for (int i = 1; i < kGalleryCount; ++i) {
    if (!HasMoveRow(i)) continue;
    View->cbxEffects->SetItemIndex(i);
    TvxImageFXEffect* e = View->Effect(GalleryComponent(i));
    ASSERT_NE(e, nullptr);
    if (!e->Filter()) continue;  // filter not in the catalogue yet
    bool changed = false;
    for (int k = 0; k < 6; ++k) {
      // before is a copy taken ahead of the move, while after is read live. Input and Output are
      // left out of the comparison, and changed becomes true if any other value differs at the
      // same position.
      const TfxValueRecArray before = e->Filter()->Values();
      Move({410.0 + 37 * k, 170.0 + 23 * k});
      const TfxValueRecArray& after = e->Filter()->Values();
      for (size_t v = 0; v < after.size(); ++v)
        if (after[v].Name != "Input" && after[v].Name != "Output" &&
            after[v].Value != before[v].Value)
          changed = true;
    }
    EXPECT_TRUE(changed) << GalleryEntry(i)->Caption << " (" << i << ")";
    // For entries from 36 up, the Target value must decode to a pointer to imgView's own bitmap.
    if (i >= 36) {
      const TfxObject target = DecodeObject(e->Filter()->GetValue("Target"));
      EXPECT_EQ(target.Ptr, static_cast<void*>(&View->imgView->Bitmap())) << i;
    }
  }
}

TEST_F(FrmView, AutomaticModeChangesEffectEachTickAndIgnoresMoves) {
  View->cbxEffects->SetItemIndex(17);
  auto* magnify = qobject_cast<TvxMagnifyEffect*>(View->Effect("MagnifyEffect1"));
  // The interval is shortened from 2000 to 15 ms so ticks come quickly. Ticking cbxMouse is what
  // starts the timer.
  View->tmrEffects->setInterval(15);
  View->cbxMouse->SetIsChecked(true);
  EXPECT_TRUE(View->tmrEffects->isActive());

  // Before the first tick: a move reaches nothing.
  const TvxPoint before = magnify->Center();
  Move({700, 400});
  EXPECT_EQ(magnify->Center(), before);
  EXPECT_EQ(EnabledEffects(), std::vector<std::string>{"MagnifyEffect1"});

  // Each tick picks an entry from 0..56 and enables exactly its component.
  std::vector<int> picked;
  QObject::connect(View->tmrEffects, &QTimer::timeout, View.get(), [&] {
    // The check is posted with a zero delay, so it runs after every slot connected to timeout has
    // handled the tick.
    QTimer::singleShot(0, View.get(), [&] {
      const int index = View->cbxEffects->ItemIndex();
      picked.push_back(index);
      const char* comp = GalleryComponent(index);
      EXPECT_EQ(EnabledEffects(), comp ? std::vector<std::string>{comp} : std::vector<std::string>{});
      EXPECT_LT(index, 57);
    });
  });
  const float z = View->Dummy1->RotationAngle().Z();
  // Waits at most 200 × 10 ms for eight ticks. More than two distinct indexes shows that the picks
  // vary.
  for (int k = 0; k < 200 && picked.size() < 8; ++k) QTest::qWait(10);
  EXPECT_GE(picked.size(), 8u);
  EXPECT_GT(std::set<int>(picked.begin(), picked.end()).size(), 2u);
  // Moves still do nothing, a drag included; the wheel still works.
  Press({500, 300}, Qt::LeftButton);
  Move({530, 300}, Qt::LeftButton);
  Release({530, 300}, Qt::LeftButton);
  // The drag in automatic mode leaves the rotation unchanged, while the wheel below still moves
  // the camera by one notch.
  EXPECT_FLOAT_EQ(View->Dummy1->RotationAngle().Z(), z);
  Wheel(120);
  EXPECT_NEAR(View->Camera1->Position().Y(), -13.7, 1e-5);

  // Cleared: the timer stops and moves drive the effect again.
  View->cbxMouse->SetIsChecked(false);
  EXPECT_FALSE(View->tmrEffects->isActive());
  // Entry 17 is chosen again because the ticks changed the selection.
  View->cbxEffects->SetItemIndex(17);
  Move(Over(30, 40));
  if (magnify->Filter()) {
    EXPECT_EQ(magnify->Center(), vxPoint(30, 40));
  }
}

// The whole chain: gallery, component, filter, device, layer content.
TEST_F(FrmView, ChosenEffectRunsOverThePictureOnTheLayer) {
  if (!View->Effect("InvertEffect1")->Filter()) GTEST_SKIP() << "no Invert filter";
  // copy() gives a deep copy that later renders cannot change.
  const QImage plain = View->FrameLayer->RenderContent().copy();
  View->cbxEffects->SetItemIndex(16);  // "Invert"
  const QImage inverted = View->FrameLayer->RenderContent().copy();
  ASSERT_EQ(plain.size(), QSize(531, 291));
  ASSERT_EQ(inverted.size(), plain.size());
  int checked = 0;
  for (QPoint p : {QPoint(265, 145), QPoint(150, 60), QPoint(400, 250), QPoint(100, 200)}) {
    const QRgb a = plain.pixel(p), b = inverted.pixel(p);
    // The 1920×1200 picture is fitted by height into 531×291, so it is about 465 wide, leaving
    // bands of about 33 pixels at each side. The centre point always falls inside the picture.
    if (qAlpha(a) != 255) continue;  // outside the fitted picture
    // Each channel may differ from its exact inverse by up to 3.
    EXPECT_NEAR(qRed(b), 255 - qRed(a), 3) << p.x() << "," << p.y();
    EXPECT_NEAR(qGreen(b), 255 - qGreen(a), 3);
    EXPECT_NEAR(qBlue(b), 255 - qBlue(a), 3);
    ++checked;
  }
  EXPECT_GE(checked, 3);
  View->cbxEffects->SetItemIndex(0);
  // Choosing entry 0 must return exactly the unfiltered render.
  EXPECT_EQ(View->FrameLayer->RenderContent(), plain);
}

TEST_F(FrmView, OpacityAndColourBoxes) {
  View->CompoundTrackBar1->SetValue(0.25f);
  EXPECT_FLOAT_EQ(View->imgView->Opacity(), 0.25f);
  View->CompoundTrackBar1->SetValue(0);
  EXPECT_FLOAT_EQ(View->imgView->Opacity(), 0);
  // The modulation colour starts as opaque white, so the layer is drawn unmodified until a colour
  // is picked.
  EXPECT_EQ(View->FrameLayer->ModulationColor(), 0xFFFFFFFFu);
  View->HudComboColorBox1->SetColor(0xFF80C040);
  EXPECT_EQ(View->FrameLayer->ModulationColor(), 0xFF80C040u);
  View->HudComboColorBox2->SetColor(0xFF102030);
  EXPECT_EQ(Scene()->Fill(), 0xFF102030u);
}

// Each wrap-mode item sets imgView's mode, and each quality item sets the scene's quality.
TEST_F(FrmView, ViewSettingsDriveSceneImageAndLayer) {
  struct TMode {
    QAction* Item;
    TvxImageWrap Mode;
  };
  for (const TMode& m : {TMode{View->N21, vgImageOriginal}, TMode{View->N41, vgImageTile},
                         TMode{View->N31, vgImageStretch}, TMode{View->mnImageMode, vgImageFit}}) {
    m.Item->trigger();
    EXPECT_EQ(View->imgView->WrapMode(), m.Mode) << m.Item->text().toStdString();
  }
  View->HighQuality1->trigger();
  EXPECT_EQ(Scene()->Quality(), dxHighQuality);
  View->mnQuality->trigger();
  EXPECT_EQ(Scene()->Quality(), dxLowQuality);

  View->tbRotateX->SetValue(45);
  View->tbRotateY->SetValue(90);
  View->tbRotateZ->SetValue(135);
  View->tbScaleX->SetValue(0);
  View->tbScaleY->SetValue(2);
  View->tbPositionX->SetValue(-0.5f);
  View->tbPositionZ->SetValue(0.25f);
  const TdxObjectLayer* l = View->FrameLayer;
  EXPECT_FLOAT_EQ(l->RotationAngle().X(), 45);
  EXPECT_FLOAT_EQ(l->RotationAngle().Y(), 90);
  EXPECT_FLOAT_EQ(l->RotationAngle().Z(), 135);
  EXPECT_FLOAT_EQ(l->Scale().X(), 0);
  EXPECT_FLOAT_EQ(l->Scale().Y(), 2);
  // tbScaleZ and tbPositionY are never touched, so they keep 1 and 0.
  EXPECT_FLOAT_EQ(l->Scale().Z(), 1);
  EXPECT_FLOAT_EQ(l->Position().X(), -0.5f);
  EXPECT_FLOAT_EQ(l->Position().Y(), 0);
  EXPECT_FLOAT_EQ(l->Position().Z(), 0.25f);
}

TEST_F(FrmView, ActivationFocusAndTheAboutBox) {
  EXPECT_EQ(View->focusWidget(), Scene());
  // Window activation can fail on some platforms, so Activated is only checked when activation
  // succeeds.
  View->activateWindow();
  if (QTest::qWaitForWindowActive(View.get())) {
    EXPECT_TRUE(View->Activated());
  }

  bool seen = false;
  // The about box is modal, so trigger blocks in its event loop. This posted lambda runs inside
  // that loop, checks the box and accepts it, which lets trigger return with seen set.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->text().split('\n').size(), 2);
    box->accept();
  });
  View->mnSobre->trigger();
  EXPECT_TRUE(seen);
}

// A drag offering copy or move is accepted as a copy, and the drop leaves the 1920-wide start
// bitmap in place.
TEST_F(FrmView, WindowDropTakesACopyAndAddsNothing) {
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/picture.png")});
  const QPoint at(5, 5);
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(View.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(View.get(), &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_EQ(View->imgView->Bitmap().Width(), 1920);  // nothing shown or added

  // A drop without data is an error in the standard box, and the window goes on.
  QStringList errors;
  vxSetErrorHandler([&](const QString& m) { errors << m; });
  // An enter and a drop with null mime data report exactly one message through the handler. The
  // gallery still works afterwards.
  QDragEnterEvent emptyEnter(at, Qt::CopyAction, nullptr, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(View.get(), &emptyEnter);
  QDropEvent empty(at, Qt::CopyAction, nullptr, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(View.get(), &empty);
  vxSetErrorHandler(nullptr);
  EXPECT_EQ(errors, QStringList{QString::fromUtf8("IDataObject-Pointer ist ungültig!")});
  View->cbxEffects->SetItemIndex(3);
  EXPECT_EQ(EnabledEffects(), std::vector<std::string>{"BandsEffect1"});
}

TEST_F(FrmView, ClosingStopsTheAutomaticMode) {
  View->cbxMouse->SetIsChecked(true);
  ASSERT_TRUE(View->tmrEffects->isActive());
  // close must succeed and stop the effects timer that automatic mode started.
  EXPECT_TRUE(View->close());
  EXPECT_FALSE(View->tmrEffects->isActive());
}

TEST(ViewerRuntime, DeviceIsTheOneThisMachineOffers) {
  // The no-OpenGL run sets what to expect; otherwise either device will do.
  const QByteArray expected = qgetenv("PIXOMIR_EXPECT_DEVICE");
  // With the variable unset, either device name passes. Otherwise it must match exactly.
  if (expected.isEmpty())
    EXPECT_TRUE(Runtime->DeviceName() == "gl" || Runtime->DeviceName() == "cpu");
  else
    EXPECT_EQ(Runtime->DeviceName(), expected.toStdString());
}

class TThrowing : public QObject {
 public:
  bool event(QEvent* e) override {
    // Throws during event delivery to check how the application handles an exception raised in a
    // handler.
    if (e->type() == QEvent::User) throw std::runtime_error("falhou aqui");
    return QObject::event(e);
  }
};

TEST(ViewerApplication, AnErrorInAHandlerIsShownAndTheApplicationGoesOn) {
  QStringList errors;
  vxSetErrorHandler([&](const QString& m) { errors << m; });
  TThrowing target;
  QEvent e(QEvent::User);
  // Sending twice shows that after the first exception reaches the handler with its message,
  // delivery goes on and the second send is handled the same way.
  QApplication::sendEvent(&target, &e);
  QApplication::sendEvent(&target, &e);
  vxSetErrorHandler(nullptr);
  EXPECT_EQ(errors, (QStringList{"falhou aqui", "falhou aqui"}));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PrepareSceneApplication();
  TViewerApplication app(argc, argv);
  // The runtime is created after the application and reset explicitly, so it is destroyed while
  // app still exists.
  auto runtime = std::make_unique<TViewerRuntime>();
  Runtime = runtime.get();
  const int rc = RUN_ALL_TESTS();
  runtime.reset();
  return rc;
}
