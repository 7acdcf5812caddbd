// The main window as people use it: keys and title, full screen, videos that
// start, stop and end as expected on both engines, the small video views,
// the playback clock and mute, remembered settings, Portuguese dialogs, and
// a short window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "../media/media_test_support.h"
#include "platform/scene/dx_shader_host.h"
#include "scene_bindings/dx_vgimagefx.h"
#include "viewer/uFrmView.h"
#include "viewer/view_startup.h"

namespace {

class FrmUse : public ::testing::Test {
 protected:
  void SetUp() override {
    QSettings().clear();
    View = std::make_unique<TFrmView>();
    View->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
    View->activateWindow();
    (void)QTest::qWaitForWindowActive(View.get());
    View->FormActivate(View.get());
  }
  void TearDown() override {
    View.reset();
    vxSetErrorHandler(nullptr);
  }

  // A picture of the given size and colour in the test's folder.
  QString Picture(const QString& name, QSize size, QColor colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = Dir.path() + "/" + name;
    EXPECT_TRUE(img.save(path));
    return path;
  }
  // A 4 s clip, red for its first second and blue after.
  QString RedThenBlue() {
    const QString path = Dir.path() + "/redblue.mp4";
    QString error;
    if (!RunFfmpeg({"-f", "lavfi", "-i",
                    "color=c=0xFF0000:s=160x120:r=25:d=4,drawbox=x=0:y=0:w=160:h=120:color=0x0000FF:t=fill:"
                    "enable='gte(t,1)'",
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "10", path},
                   &error))
      ADD_FAILURE() << qPrintable(error);
    return path;
  }
  QSize Shown() const { return QSize(View->imgView->Bitmap().Width(), View->imgView->Bitmap().Height()); }
  QRgb Middle() const {
    const TvxBitmap& b = View->imgView->Bitmap();
    return b.IsEmpty() ? 0 : b.ConstImage().pixel(b.Width() / 2, b.Height() / 2);
  }
  bool WaitColour(QRgb colour, int ms) {
    return WaitFor([&] { return Near(Middle(), colour, 60); }, ms);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(View.get(), Qt::Key(key), mods);
  }
  // Paths are looked at off the UI thread: waits for their items.
  void Open(TFrmView& view, const QStringList& paths) {
    view.OpenPaths(paths);
    ASSERT_TRUE(WaitFor([&] { return !view.ScanningMedia(); }, 5000));
  }
  void Open(const QStringList& paths) { Open(*View, paths); }
  QRect InWindow(QWidget* w) const { return QRect(w->mapTo(View.get(), QPoint(0, 0)), w->size()); }

  std::unique_ptr<TFrmView> View;
  QTemporaryDir Dir;
};

}  // namespace

TEST_F(FrmUse, KeysMoveThroughTheStripAndTheTitleSaysWhereItStands) {
  const QString a = Picture("a.png", {40, 30}, Qt::red), b = Picture("b.png", {50, 30}, Qt::green),
                c = Picture("c.png", {60, 30}, Qt::blue);
  EXPECT_EQ(View->windowTitle(), "Pixomir 3D");
  Open({a, b, c});
  auto at = [&](int index, const char* title) {
    EXPECT_EQ(View->imgThumbs->ItemIndex(), index) << title;
    EXPECT_TRUE(WaitFor([&] { return View->windowTitle() == QString::fromUtf8(title); }, 1000))
        << qPrintable(View->windowTitle());
  };
  at(0, "a.png — 1/3 — Pixomir 3D");
  Key(Qt::Key_Right);
  at(1, "b.png — 2/3 — Pixomir 3D");
  EXPECT_TRUE(WaitFor([&] { return Shown() == QSize(50, 30); }, 3000));
  Key(Qt::Key_End);
  at(2, "c.png — 3/3 — Pixomir 3D");
  Key(Qt::Key_PageDown);  // already the last
  at(2, "c.png — 3/3 — Pixomir 3D");
  Key(Qt::Key_Home);
  at(0, "a.png — 1/3 — Pixomir 3D");
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Left);
  Key(Qt::Key_PageDown);
  at(1, "b.png — 2/3 — Pixomir 3D");

  // Delete takes the item out of the strip, never the file, and shows the next.
  Key(Qt::Key_Delete);
  EXPECT_TRUE(QFileInfo::exists(b));
  EXPECT_EQ(View->imgThumbs->Count(), 2);
  at(1, "c.png — 2/2 — Pixomir 3D");
  EXPECT_TRUE(WaitFor([&] { return Shown() == QSize(60, 30); }, 3000));
  Key(Qt::Key_Delete);
  Key(Qt::Key_Delete);
  EXPECT_EQ(View->imgThumbs->Count(), 0);
  EXPECT_TRUE(WaitFor([&] { return View->windowTitle() == "Pixomir 3D"; }, 1000));
  EXPECT_EQ(Shown(), QSize(1920, 1200));  // the default picture again
  Key(Qt::Key_Right);                      // nothing to move to
  EXPECT_EQ(View->imgThumbs->ItemIndex(), -1);

  // The menus show the keys.
  EXPECT_EQ(View->mnNext->shortcuts(), (QList<QKeySequence>{Qt::Key_Right, Qt::Key_PageDown}));
  EXPECT_EQ(View->mnFiles->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_EQ(View->mnQuit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(View->mnFullScreen->shortcut(), QKeySequence(Qt::Key_F11));
}

TEST_F(FrmUse, FullScreenByKeyAndDoubleClickAndRResetsThePose) {
  Key(Qt::Key_F11);
  EXPECT_TRUE(View->windowState() & Qt::WindowFullScreen);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(View->windowState() & Qt::WindowFullScreen);
  const QPointF at(700, 400);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, View->dxScene1->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(View->dxScene1, &dbl);
  EXPECT_TRUE(View->windowState() & Qt::WindowFullScreen);
  QApplication::sendEvent(View->dxScene1, &dbl);
  EXPECT_FALSE(View->windowState() & Qt::WindowFullScreen);

  View->Dummy1->RotationAngle().SetZ(70);
  View->Camera1->Position().SetY(-9);
  View->tbRotateY->SetValue(120);
  View->tbScaleX->SetValue(0.3f);
  View->tbPositionZ->SetValue(-0.8f);
  Key(Qt::Key_R);
  EXPECT_FLOAT_EQ(View->Dummy1->RotationAngle().Z(), 10);
  EXPECT_FLOAT_EQ(View->Camera1->Position().Y(), -14);
  EXPECT_FLOAT_EQ(View->tbRotateY->Value(), 0);
  EXPECT_FLOAT_EQ(View->FrameLayer->RotationAngle().Y(), 0);
  EXPECT_FLOAT_EQ(View->FrameLayer->Scale().X(), 1);
  EXPECT_FLOAT_EQ(View->FrameLayer->Position().Z(), 0.5f);
}

// A new video runs on from its start: no hold at 0, no jump back once buffered.
TEST_F(FrmUse, NewVideoRunsOnWithoutJumpingBackToItsStart) {
  MEDIA_FIXTURES_OR_SKIP();
  const QString clip = RedThenBlue();
  Open({clip});
  // Judged by the clip's own content, not the wall clock (the machine may be
  // busy): it turns blue at 1 s, so when blue shows the slider must already
  // follow the video, and while the slider goes on the red start must not
  // come back (a late rewind to 0 would bring it back).
  ASSERT_TRUE(WaitColour(qRgb(0, 0, 255), 8000)) << std::hex << Middle();
  float highest = View->PositionTrack->Value();
  EXPECT_GT(highest, 0) << "the slider stood still while the video ran";
  QElapsedTimer clock;
  clock.start();
  while (highest < 2500 && clock.elapsed() < 8000) {
    QTest::qWait(40);
    const float v = View->PositionTrack->Value();
    EXPECT_GE(v, highest - 150) << "the slider jumped back";
    EXPECT_FALSE(Near(Middle(), qRgb(255, 0, 0), 60)) << "the start came back at " << v << " ms";
    highest = std::max(highest, v);
  }
  EXPECT_GE(highest, 2500);
}

TEST_F(FrmUse, StopAndEndRewindOnBothEnginesAndPlayStartsAgain) {
  // Waits are generous: a loaded machine may take seconds to start a pipeline.
  MEDIA_FIXTURES_OR_SKIP();
  const QString clip = RedThenBlue();
  Open({clip});
  ASSERT_TRUE(WaitColour(qRgb(0, 0, 255), 10000));
  // Stop on "Interno" shows the start again, where play goes on from.
  View->btnStop->OnClick(View->btnStop);
  EXPECT_TRUE(WaitColour(qRgb(255, 0, 0), 10000));
  EXPECT_EQ(View->InternalVideo().State(), vsStopped);
  EXPECT_EQ(View->PositionTrack->Value(), 0);
  // Space plays and pauses.
  Key(Qt::Key_Space);
  EXPECT_EQ(View->InternalVideo().State(), vsRunning);
  Key(Qt::Key_Space);
  EXPECT_EQ(View->InternalVideo().State(), vsPaused);

  // "Externo" runs to the end, rewinds, and plays again on Play.
  View->E1->trigger();
  EXPECT_TRUE(View->E1->isChecked());
  EXPECT_FALSE(View->mnMovie->isChecked());
  View->imgThumbs->SetItemIndex(-1);
  View->imgThumbs->SetItemIndex(0);
  EXPECT_FALSE(View->InternalVideo().Connected());  // one video at a time
  ASSERT_TRUE(WaitColour(qRgb(0, 0, 255), 10000));
  ASSERT_TRUE(WaitFor([&] { return View->ExternalVideo().State() == vsStopped; }, 8000));
  EXPECT_TRUE(WaitColour(qRgb(255, 0, 0), 10000));
  EXPECT_EQ(View->PositionTrack->Value(), 0);
  View->btnPlay->OnClick(View->btnPlay);
  EXPECT_EQ(View->ExternalVideo().State(), vsRunning);
  EXPECT_TRUE(WaitColour(qRgb(0, 0, 255), 10000));
}

TEST_F(FrmUse, SmallViewSitsBelowTheTopBarAndOnlyThePlayingEngineShowsOne) {
  MEDIA_FIXTURES_OR_SKIP();
  Open({MediaFixtures().Clip});
  ASSERT_TRUE(View->ImageEnView1->isVisible());
  EXPECT_EQ(View->ImageEnView1->mapTo(View->dxScene1, QPoint(0, 0)), QPoint(24, 29));
  EXPECT_FALSE(InWindow(View->ImageEnView1).intersects(InWindow(View->pnTop)));
  EXPECT_FALSE(InWindow(View->ImageEnView1).intersects(InWindow(View->CompoundTrackBar1)));
  View->E1->trigger();
  View->imgThumbs->SetItemIndex(-1);
  View->imgThumbs->SetItemIndex(0);
  EXPECT_TRUE(View->VideoWindow1->isVisible());
  EXPECT_FALSE(View->ImageEnView1->isVisible());
  EXPECT_EQ(View->VideoWindow1->mapTo(View->dxScene1, QPoint(0, 0)), QPoint(24, 29));
  View->mnMovie->trigger();
  View->imgThumbs->SetItemIndex(-1);
  View->imgThumbs->SetItemIndex(0);
  EXPECT_FALSE(View->VideoWindow1->isVisible());
  EXPECT_FALSE(View->ExternalVideo().Connected());
}

TEST_F(FrmUse, PlaybackBarShowsTheTimeAndMutes) {
  EXPECT_EQ(TFrmView::ClockText(0, 0), "0:00 / 0:00");
  EXPECT_EQ(TFrmView::ClockText(65400, 3723000), "1:05 / 1:02:03");
  MEDIA_FIXTURES_OR_SKIP();
  Open({RedThenBlue()});
  const QRegularExpression running("^0:0[1-3] / 0:04$");
  EXPECT_TRUE(WaitFor([&] { return running.match(View->lbTime->Text()).hasMatch(); }, 5000))
      << qPrintable(View->lbTime->Text());
  View->cbxMute->SetIsChecked(true);
  EXPECT_EQ(View->InternalVideo().Volume(), 0);
  View->VolumeBar->SetValue(30000);  // a volume change keeps it silent
  EXPECT_EQ(View->InternalVideo().Volume(), 0);
  View->cbxMute->SetIsChecked(false);
  EXPECT_NEAR(View->InternalVideo().Volume(), 30000.0 / 65535.0, 1e-3);
  // "Externo" starts muted too when the toggle is on.
  View->cbxMute->SetIsChecked(true);
  View->E1->trigger();
  View->imgThumbs->SetItemIndex(-1);
  View->imgThumbs->SetItemIndex(0);
  EXPECT_EQ(View->ExternalVideo().Volume(), 0);
}

TEST_F(FrmUse, LayerSlidersAndColourBoxesHavePortugueseTips) {
  QSet<QString> tips;
  for (QWidget* w : {(QWidget*)View->tbRotateX, (QWidget*)View->tbRotateY, (QWidget*)View->tbRotateZ,
                     (QWidget*)View->tbScaleX, (QWidget*)View->tbScaleY, (QWidget*)View->tbScaleZ,
                     (QWidget*)View->tbPositionX, (QWidget*)View->tbPositionY, (QWidget*)View->tbPositionZ,
                     (QWidget*)View->HudComboColorBox1, (QWidget*)View->HudComboColorBox2})
    tips << w->toolTip();
  EXPECT_EQ(tips.size(), 11);
  EXPECT_FALSE(tips.contains(QString()));
  EXPECT_TRUE(View->tbRotateX->toolTip().startsWith("Girar"));
}

TEST_F(FrmUse, SettingsAreRememberedByAWindowThatAsks) {
  const QString pics = Dir.path();
  Picture("x.png", {10, 10}, Qt::red);
  EXPECT_FALSE(View->RestoreSettings());  // nothing remembered yet
  View->E1->trigger();
  View->HighQuality1->trigger();
  View->N41->trigger();  // "Tile"
  View->cbxEffects->SetItemIndex(31);
  View->VolumeBar->SetMax(1);
  View->VolumeBar->SetValue(0.25f);
  // The picture dialog starts in an existing folder and then where it was left.
  QString started;
  QTimer::singleShot(0, [&] {
    QFileDialog* d = nullptr;
    if (!QTest::qWaitFor([&] { return (d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 5000))
      return;
    started = d->directory().absolutePath();
    d->selectFile(pics + "/x.png");
    QMetaObject::invokeMethod(d, "accept");
  });
  View->mnFiles->trigger();
  EXPECT_TRUE(QFileInfo(started).isDir()) << qPrintable(started);
  View->resize(900, 600);
  View->close();
  View.reset();

  TFrmView again;
  EXPECT_TRUE(again.RestoreSettings());
  EXPECT_FALSE(again.InternalEngine());
  EXPECT_TRUE(again.E1->isChecked());
  EXPECT_EQ(again.dxScene1->Quality(), dxHighQuality);
  EXPECT_EQ(again.imgView->WrapMode(), vgImageTile);
  EXPECT_EQ(again.cbxEffects->ItemIndex(), 31);
  EXPECT_TRUE(again.Effect("SwirlEffect1")->Enabled());
  EXPECT_EQ(again.size(), QSize(900, 600));
  started.clear();
  QTimer::singleShot(0, [&] {
    QFileDialog* d = nullptr;
    if (!QTest::qWaitFor([&] { return (d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 5000))
      return;
    started = d->directory().absolutePath();
    d->reject();
  });
  again.mnFiles->trigger();
  EXPECT_EQ(started, QDir(pics).absolutePath());
  // A video starts at the remembered volume.
  MEDIA_FIXTURES_OR_SKIP();
  Open(again, {MediaFixtures().Clip});
  EXPECT_NEAR(again.VolumeBar->Value(), 0.25, 1e-3);
}

TEST_F(FrmUse, QtDialogsSpeakPortugueseAndTheGalleryListStaysBelowItsBox) {
  QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancelar");

  QComboBox* gallery = View->cbxEffects->Box();
  gallery->showPopup();
  QWidget* popup = gallery->view()->window();
  ASSERT_TRUE(WaitFor([&] { return popup->isVisible(); }, 2000));
  EXPECT_LT(popup->height(), 21 * 22);  // 20 items and a margin, not all 58
  EXPECT_GE(popup->geometry().top(), gallery->mapToGlobal(QPoint(0, 0)).y());
  gallery->hidePopup();
}

// In a 1024 by 640 window with the strip and the playback bar shown, every
// side slider can still be reached, and the credit is not cut.
TEST_F(FrmUse, ShortWindowKeepsEverySliderInReachAndTheCreditWhole) {
  View->pnThumbs->show();
  View->pnMovie->show();
  View->resize(1024, 640);
  ASSERT_TRUE(WaitFor([&] { return View->width() == 1024; }, 2000));
  View->dxScene1->RealignHud();
  for (TvxHudTrackBar* s : {View->tbRotateX, View->tbRotateY, View->tbRotateZ, View->tbPositionX,
                            View->tbPositionY, View->tbPositionZ}) {
    QWidget* column = s->parentWidget()->parentWidget();
    const QRect r(s->mapTo(column, QPoint(0, 0)), s->size());
    EXPECT_TRUE(column->rect().contains(r)) << qPrintable(s->objectName()) << " " << r.y() << "+" << r.height()
                                            << " in " << column->height();
  }
  QLabel* credit = View->TitleItem1;
  const int textWidth = credit->fontMetrics().horizontalAdvance(credit->text());
  EXPECT_LE(textWidth, credit->contentsRect().width());
  EXPECT_LE(credit->mapTo(View.get(), QPoint(credit->width(), 0)).x(), View->width());
  EXPECT_GE(View->width() - credit->mapTo(View.get(), QPoint(credit->contentsRect().right(), 0)).x(), 8);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PrepareSceneApplication();
  TViewerApplication app(argc, argv);
  // The user's own settings are never read or written here.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  auto runtime = std::make_unique<TViewerRuntime>();
  const int rc = RUN_ALL_TESTS();
  runtime.reset();
  return rc;
}
