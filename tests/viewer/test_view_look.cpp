// The look taken off the layer: slider and point mappings, the full-picture
// save against the copied command, EXIF and profile, atomic writes and
// cancel; and the "Parâmetros" panel driven through the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "platform/scene/vx_hud.h"
#include "scene_bindings/dx_vgimagefx.h"
#include "tools/fx_cli.h"
#include "viewer/uFrmView.h"
#include "viewer/view_look.h"
#include "viewer/view_params_panel.h"
#include "viewer/view_save.h"

namespace {

TfxValueRec Float(double def, double min, double max) { return FloatValue("V", "", def, min, max); }

TEST(LookMapping, SliderTravelAndTextFollowTheDescriptor) {
  struct TCase {
    TfxValueRec Rec;
    float Min, Max;
    int Decimals;
  } cases[] = {
      {Float(0.5, 0, 1), 0, 1, 2},         {Float(0, -180, 180), -180, 180, 0},
      {Float(1, 0.05f, 4), 0.05f, 4, 2},   {Float(25, 1, 1000), 1, 1000, 0},
      {Float(10, 0, 20), 0, 20, 1},        {Float(0.1, 0, 0.5), 0, 0.5f, 3},
      {Float(5, 5, 5), 0, 10, 1},          // no usable range: a travel around the default
      {Float(0, 3, 1), -1, 1, 2},          // reversed ends: the same
  };
  for (const TCase& c : cases) {
    const TLookSliderRange r = SliderRangeFor(c.Rec);
    EXPECT_FLOAT_EQ(r.Min, c.Min) << c.Rec.Min.AsNumber();
    EXPECT_FLOAT_EQ(r.Max, c.Max) << c.Rec.Max.AsNumber();
    EXPECT_EQ(r.Decimals, c.Decimals) << c.Rec.Max.AsNumber();
  }
  const TLookSliderRange r = SliderRangeFor(Float(1, 0, 2));
  EXPECT_FLOAT_EQ(SliderPosition(1.25, r), 1.25f);
  EXPECT_FLOAT_EQ(SliderPosition(7, r), 2);  // the knob stops at the end...
  EXPECT_EQ(SliderText(7, r), "7.00");       // ...the number says what is in force
  EXPECT_FLOAT_EQ(SliderPosition(-3, r), 0);
  EXPECT_FLOAT_EQ(SliderPosition(NAN, r), 0);
}

TEST(LookMapping, LayerPointsMapIntoThePictureAndBack) {
  const QSize layer(531, 291);
  struct TCase {
    const char* What;
    QSize Shown, Full;
    int Wrap;
    QPointF Layer, Picture;
  } cases[] = {
      // 1600x1000 fits as 466x291 at x 32.
      {"fit, letterboxed", {1600, 1000}, {1600, 1000}, vgImageFit, {32 + 233, 145.5}, {800, 500}},
      {"fit, top-left corner", {1600, 1000}, {1600, 1000}, vgImageFit, {32, 0}, {0, 0}},
      // The shown bitmap was decoded smaller than the file: the file's size counts.
      {"original, shown at half size", {800, 500}, {1600, 1000}, vgImageOriginal, {100, 50}, {200, 100}},
      {"stretch", {64, 48}, {64, 48}, vgImageStretch, {531, 291}, {64, 48}},
      // A small picture is not enlarged: it sits in the middle at its own size.
      {"fit, small picture", {64, 48}, {64, 48}, vgImageFit, {233 + 10, 121 + 20}, {10, 20}},
      {"tile counts the first tile", {100, 80}, {100, 80}, vgImageTile, {150, 100}, {150, 100}},
  };
  for (const TCase& c : cases) {
    const TLookPlacement p = PlaceLook(layer, c.Shown, c.Full, c.Wrap);
    const QPointF picture = p.LayerToPicture(c.Layer);
    EXPECT_NEAR(picture.x(), c.Picture.x(), 1e-3) << c.What;
    EXPECT_NEAR(picture.y(), c.Picture.y(), 1e-3) << c.What;
    const QPointF back = p.PictureToLayer(picture);
    EXPECT_NEAR(back.x(), c.Layer.x(), 1e-3) << c.What;
    EXPECT_NEAR(back.y(), c.Layer.y(), 1e-3) << c.What;
  }
}

TEST(LookMapping, SetsCarryEveryValueExactlyWithPointsInPicturePixels) {
  std::unique_ptr<TfxFilter> f = CreateFilterByName("SmoothMagnify");
  ASSERT_TRUE(f);
  f->SetValue("Center", EncodePoint(MakePoint(32 + 233, 145.5f)));
  f->SetValue("InnerRadius", TfxVariant(double(0.1f)));  // not a short decimal as a double
  const QStringList sets = LookSets(*f, PlaceLook({531, 291}, {1600, 1000}, {1600, 1000}, vgImageFit));
  ASSERT_EQ(sets.size(), 5);  // Center, InnerRadius, OuterRadius, Magnification, AspectRatio
  EXPECT_EQ(sets[0], "Center=800,500");
  EXPECT_EQ(sets[1].section('=', 1).toDouble(), double(0.1f));
  EXPECT_TRUE(sets.contains("Magnification=2"));
}

TEST(LookCommand, WordsSurviveTheShell) {
  TLook look{"Swirl", {"Center=1.5,2", "Strength=3"}, "/tmp/it's a target.png"};
  const QString input = "/tmp/dir with space/a$b`c\"d.jpg", output = "/tmp/out;rm -rf x.png";
  const QString line = LookCommand(look, input, output);
  // The shell hands the program exactly these words.
  QProcess sh;
  sh.start("sh", {"-c", "printf '%s\\n' " + line.section(' ', 1)});
  ASSERT_TRUE(sh.waitForFinished(10000));
  const QStringList words = QString::fromUtf8(sh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(words, (QStringList{"apply", "Swirl", input, output, "--set", "Center=1.5,2", "--set", "Strength=3",
                                "--target", look.TargetPath, "--device", "cpu", "--profile", "keep"}));
}

// --- Saving ------------------------------------------------------------------

class LookSave : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return Dir.filePath(name); }
  // A small picture with detail, so a misplaced centre shows.
  QString WritePicture(const QString& name, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) img.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x ^ y) * 3 % 256));
    EXPECT_TRUE(img.save(Path(name)));
    return Path(name);
  }
  static bool Save(const TLookSaveRequest& r, bool cancel = false) {
    std::atomic<bool> flag{cancel};
    return SaveLook(r, flag, [](int) {});
  }
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir Dir;
};

QString Tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(LookSave, KeepsExifAndTheColourProfileWithUprightPixels) {
  const QString in = Path("camera.jpg");
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(QColor(200, 40, 40));
  img.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
  ASSERT_TRUE(img.save(in, "JPEG", 95));
  ASSERT_EQ(QProcess::execute("exiv2", {"-M", "set Exif.Image.Make TestCam", "-M", "set Exif.Image.Orientation 6", in}), 0);
  for (const char* ext : {"png", "jpg", "webp"}) {
    TLookSaveRequest r{{"Invert", {}, {}}, in, {}, Path(QString("out.") + ext)};
    ASSERT_TRUE(Save(r)) << ext;
    const QStringList tags{"-s", "-s", "-s", "-Make", "-Orientation#", "-ProfileDescription", "-ImageSize"};
    EXPECT_EQ(Tool("exiftool", tags + QStringList{r.Output}), "TestCam\n1\nDisplay P3\n20x40") << ext;
    QImageReader back(r.Output);
    EXPECT_EQ(back.format(), ext == QByteArray("jpg") ? "jpeg" : QByteArray(ext));
  }
}

TEST_F(LookSave, AFailedOrCancelledSaveLeavesNoFile) {
  const QString in = WritePicture("in.png", {32, 24});
  // Cancelled before the write.
  TLookSaveRequest r{{"Invert", {}, {}}, in, {}, Path("cancelled.png")};
  EXPECT_FALSE(Save(r, true));
  // A value the filter refuses, and a source that is not a picture.
  r = {{"Swirl", {"Center=nonsense"}, {}}, in, {}, Path("bad-value.png")};
  EXPECT_THROW(Save(r), ECliError);
  r = {{"Invert", {}, {}}, {}, QByteArray("not a picture"), Path("bad-source.png")};
  EXPECT_THROW(Save(r), ECliError);
  r = {{"Invert", {}, {}}, in, {}, Path("no-such-folder/out.png")};
  EXPECT_THROW(Save(r), ECliError);
  r = {{"Invert", {}, {}}, in, {}, Path("out.bmp")};  // not one of the offered formats
  EXPECT_THROW(Save(r), ECliError);
  EXPECT_EQ(Files(), QStringList{"in.png"});  // no name, no temporary left behind

  // A failure over an existing file keeps the old one whole.
  QFile old(Path("kept.png"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old bytes");
  old.close();
  r = {{"Swirl", {"Center=nonsense"}, {}}, in, {}, Path("kept.png")};
  EXPECT_THROW(Save(r), ECliError);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old bytes");
}

TEST_F(LookSave, AJobRunsOffTheUiThreadAndCancelsCleanly) {
  const QString in = WritePicture("big.png", {3000, 2000});
  for (bool cancel : {false, true}) {
    const QString out = Path(cancel ? "cancelled.jpg" : "saved.jpg");
    TLookSaveJob job({{"SmoothMagnify", {"Center=1500,1000"}, {}}, in, {}, out});
    QSignalSpy finished(&job, &TLookSaveJob::Finished);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    job.Start();
    if (cancel) job.Cancel();
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(finished[0][0].toBool(), !cancel);
    EXPECT_EQ(finished[0][1].toString(), QString());
    EXPECT_EQ(QFile::exists(out), !cancel);
    if (!cancel) {
      EXPECT_GT(ticks, 3);  // the event loop kept turning meanwhile
    }
  }
  EXPECT_EQ(Files(), (QStringList{"big.png", "saved.jpg"}));
}

// --- The panel in the window ----------------------------------------------------

class LookPanel : public LookSave {
 protected:
  void SetUp() override {
    View = std::make_unique<TFrmView>();
    View->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
    Panel = View->LookPanel();
    ASSERT_TRUE(Panel);
  }
  void TearDown() override { View.reset(); }

  // The gallery entry of a component ("Swirl" twice in the gallery: the effect and the transition).
  void Choose(const char* component) {
    for (int i = 0; i < kGalleryCount; ++i)
      if (GalleryComponent(i) ? QLatin1String(GalleryComponent(i)) == component : !*component)
        View->cbxEffects->SetItemIndex(i);
  }
  void ShowPicture(const QString& file) {
    ASSERT_TRUE(View->OpenPaths({file}).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->ShownFile() == file; }, 10000));
  }
  void MoveOnScene(QPointF at) {
    QMouseEvent e(QEvent::MouseMove, at, View->dxScene1->mapToGlobal(at), Qt::NoButton, {}, Qt::NoModifier);
    QApplication::sendEvent(View->dxScene1, &e);
  }
  TfxPoint Centre() { return DecodePoint(Panel->LiveFilter()->GetValue("Center")); }
  template <class T>
  T* Find(const char* name) {
    return Panel->pnParams->findChild<T*>(name);
  }

  std::unique_ptr<TFrmView> View;
  TLookPanel* Panel = nullptr;
};

TEST_F(LookPanel, KeyPShowsTheLiveEffectsValuesInForce) {
  Choose("SmoothMagnifyEffect1");
  EXPECT_EQ(Panel->mnParams->shortcut(), QKeySequence(Qt::Key_P));
  Panel->mnParams->trigger();
  ASSERT_TRUE(Panel->pnParams->isVisible());
  auto* slider = Find<TvxHudTrackBar>("tbMagnification");
  ASSERT_TRUE(slider);
  EXPECT_FLOAT_EQ(slider->Min(), 1);
  EXPECT_FLOAT_EQ(slider->Max(), 5);
  ASSERT_EQ(Panel->Markers().size(), 1u);  // Center
  // The pointer moves the centre; the panel and the marker follow.
  MoveOnScene({600, 300});
  Panel->Refresh();
  const TfxPoint c = Centre();
  EXPECT_EQ(Find<TvxHudLabel>("lbCenter")->Text(), QString("%1, %2").arg(qRound(c.X)).arg(qRound(c.Y)));
  QPointF marker;
  ASSERT_TRUE(Panel->LayerToScene({c.X, c.Y}, marker));
  EXPECT_LT(QLineF(Panel->Markers()[0]->geometry().center(), marker).length(), 2);
  // A slider writes its value at once.
  slider->SetValue(3.5f);
  EXPECT_DOUBLE_EQ(Panel->LiveFilter()->GetValue("Magnification").AsNumber(), 3.5);
  // "Restaurar" gives the descriptor's defaults back.
  Find<QPushButton>("btnRestore")->click();
  EXPECT_DOUBLE_EQ(Panel->LiveFilter()->GetValue("Magnification").AsNumber(), 2);
  EXPECT_FLOAT_EQ(slider->Value(), 2);
  // The panel follows a change of effect.
  Choose("SwirlEffect1");
  Panel->Refresh();
  EXPECT_TRUE(Find<TvxHudTrackBar>("tbStrength"));
  EXPECT_FALSE(Find<TvxHudTrackBar>("tbMagnification"));
}

TEST_F(LookPanel, WithoutFollowingOnlyTheDraggedMarkerMovesThePoint) {
  Choose("SmoothMagnifyEffect1");
  Panel->mnParams->trigger();
  ASSERT_EQ(Panel->Markers().size(), 1u);
  Panel->cbxFollow->SetIsChecked(false);
  Panel->SetLiveValue("Center", EncodePoint(MakePoint(100, 100)));
  MoveOnScene({700, 400});
  EXPECT_FLOAT_EQ(Centre().X, 100);
  // Scene pixel -> layer pixel -> scene pixel comes back to where it started.
  QPointF layer, scene;
  ASSERT_TRUE(Panel->SceneToLayer({640, 330}, layer));
  ASSERT_TRUE(Panel->LayerToScene(layer, scene));
  EXPECT_NEAR(scene.x(), 640, 0.5);
  EXPECT_NEAR(scene.y(), 330, 0.5);
  // Dragging the marker to that pixel moves the point there.
  Panel->Refresh();
  QWidget* marker = Panel->Markers()[0];
  const QPoint from = marker->rect().center();
  QTest::mousePress(marker, Qt::LeftButton, {}, from);
  QMouseEvent drag(QEvent::MouseMove, marker->mapFromParent(QPointF(640, 330)),
                   marker->mapToGlobal(marker->mapFromParent(QPointF(640, 330))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(marker, &drag);
  QTest::mouseRelease(marker, Qt::LeftButton);
  EXPECT_NEAR(Centre().X, layer.x(), 0.01);
  EXPECT_NEAR(Centre().Y, layer.y(), 0.01);
  // "Aleatório" still draws the row's values, around the point in force.
  const double before = Panel->LiveFilter()->GetValue("Magnification").AsNumber();
  bool changed = false;
  for (int i = 0; i < 5 && !changed; ++i) {
    Find<QPushButton>("btnRandom")->click();
    changed = Panel->LiveFilter()->GetValue("Magnification").AsNumber() != before ||
              Panel->LiveFilter()->GetValue("InnerRadius").AsNumber() != 0.2;
  }
  EXPECT_TRUE(changed);
}

TEST_F(LookPanel, SavedPictureEqualsTheCopiedCommandsOutput) {
  const QString in = WritePicture("small picture.png", {64, 48});
  ShowPicture(in);
  Choose("SwirlEffect1");
  // The centre off the picture's middle, so a wrong scale would show.
  Panel->SetLiveValue("Center", EncodePoint(MakePoint(233 + 20.5f, 121 + 13.25f)));
  Panel->SetLiveValue("Strength", TfxVariant(double(2.75f)));
  QSignalSpy done(Panel, &TLookPanel::SaveFinished);
  Panel->SaveLookAs(Path("viewer.png"));
  ASSERT_TRUE(done.wait(60000));
  ASSERT_TRUE(done[0][0].toBool()) << done[0][1].toString().toStdString();

  Panel->mnCopyLook->trigger();
  QString line = QApplication::clipboard()->text();
  ASSERT_TRUE(line.startsWith("pixomir-fx apply Swirl ")) << line.toStdString();
  EXPECT_TRUE(line.contains("Center=20.5,13.25")) << line.toStdString();
  EXPECT_TRUE(line.contains(Path("viewer.png")));  // the copied line writes the saved name...
  line.replace(Path("viewer.png"), Path("command.png"));  // ...here elsewhere, to compare
  line.replace(0, QString("pixomir-fx").size(), PIXOMIR_FX);
  QProcess sh;
  sh.start("sh", {"-c", line});
  ASSERT_TRUE(sh.waitForFinished(60000));
  ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();

  const QImage viewer(Path("viewer.png")), command(Path("command.png"));
  ASSERT_EQ(viewer.size(), QSize(64, 48));
  EXPECT_EQ(viewer.convertToFormat(QImage::Format_ARGB32), command.convertToFormat(QImage::Format_ARGB32));
  EXPECT_NE(viewer.convertToFormat(QImage::Format_RGB32), QImage(in).convertToFormat(QImage::Format_RGB32));
}

TEST_F(LookPanel, NothingToSaveIsSaidInPortuguese) {
  Choose("");
  QSignalSpy done(Panel, &TLookPanel::SaveFinished);
  Panel->SaveLookAs(Path("none.png"));
  ASSERT_EQ(done.size(), 1);
  EXPECT_FALSE(done[0][0].toBool());
  EXPECT_EQ(done[0][1].toString(), QString::fromUtf8("Escolha um efeito na Galeria de Efeitos primeiro."));
  EXPECT_FALSE(QFile::exists(Path("none.png")));
}

}  // namespace
