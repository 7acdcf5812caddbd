// The main window's media library and playback: adding paths, drops, picking
// items, both engines playing into the layer, the playback bar, bad files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFileDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <memory>

#include "media_test_support.h"
#include "platform/media/vx_media_files.h"
#include "platform/scene/dx_shader_host.h"
#include "viewer/uFrmView.h"
#include "viewer/view_startup.h"

namespace {

class FrmMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    MEDIA_FIXTURES_OR_SKIP();
    View = std::make_unique<TFrmView>();
    View->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
    View->FormActivate(View.get());
    // Count the strip's change reports while keeping the window's handler.
    Handler = View->imgThumbs->OnChange;
    View->imgThumbs->OnChange = [this](QObject* s) {
      ++Reports;
      Handler(s);
    };
    DefaultSize = Shown();
  }
  void TearDown() override { View.reset(); }

  QSize Shown() const { return QSize(View->imgView->Bitmap().Width(), View->imgView->Bitmap().Height()); }
  // Adding looks at files off the UI thread: waits for the items to arrive.
  bool WaitItems(int count, int ms = 5000) {
    return WaitFor([&] { return !View->ScanningMedia() && View->imgThumbs->Count() == count; }, ms);
  }
  bool WaitShown(QSize size, int ms = 5000) {
    return WaitFor([&] { return !View->ShowingImage() && Shown() == size; }, ms);
  }

  // A drop of these files (or of text when Files is empty) on the scene's middle.
  void Drop(const QStringList& files, const QString& text = QString()) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromEncoded(FileUri(f));
    if (!urls.isEmpty()) mime.setUrls(urls);
    if (!text.isEmpty()) mime.setText(text);
    const QPointF at(683, 250);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View->dxScene1, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View->dxScene1, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View->dxScene1, &drop);
  }

  // A copy of a fixture under another name in a temporary folder.
  QString CopyAs(const QString& from, const QString& name) {
    const QString to = Dir.path() + "/" + name;
    QFile::copy(from, to);
    return to;
  }

  const TMediaFixtures& F() const { return MediaFixtures(); }

  std::unique_ptr<TFrmView> View;
  TvxNotifyEvent Handler;
  int Reports = 0;
  QSize DefaultSize;
  QTemporaryDir Dir;
};

}  // namespace

TEST_F(FrmMedia, FirstFileSelectsAndShowsLaterOnesOnlyAppend) {
  EXPECT_FALSE(View->pnThumbs->isVisible());
  View->AddFile(F().Picture);  // 64 x 48
  ASSERT_TRUE(WaitItems(1));
  EXPECT_EQ(Reports, 1);
  EXPECT_EQ(View->imgThumbs->ItemIndex(), 0);
  EXPECT_TRUE(View->pnThumbs->isVisible());
  // The picked item has turned once (the handler waits for it).
  EXPECT_FLOAT_EQ(View->imgThumbs->SelectedImage()->RotationAngle(), 360);
  ASSERT_TRUE(WaitShown(QSize(64, 48)));

  View->AddFile(CopyAs(F().Picture, "second.png"));
  View->AddFile(CopyAs(F().Clip, "clip.mp4"));  // videos have their item too
  ASSERT_TRUE(WaitItems(3));
  EXPECT_EQ(View->imgThumbs->ItemIndex(), 0);
  EXPECT_EQ(Reports, 1);

  // Picking the same item again reports nothing.
  View->imgThumbs->SetItemIndex(0);
  EXPECT_EQ(Reports, 1);
  // Thumbnails arrive in the background.
  EXPECT_TRUE(WaitFor([&] { return View->imgThumbs->ItemPicture(1).width() == 64; }, 5000));
  EXPECT_TRUE(WaitFor([&] { return View->imgThumbs->ItemPicture(2).width() == 128; }, 8000));

  // A file already in the strip is picked, not added again (by any name).
  View->AddFile(Dir.path() + "/./second.png");
  ASSERT_TRUE(WaitFor([&] { return View->imgThumbs->ItemIndex() == 1; }, 5000));
  EXPECT_EQ(View->imgThumbs->Count(), 3);
}

// A folder on an empty library, from the menu or dropped: its pictures and
// videos in natural name order, told by their bytes, the first one shown.
TEST_F(FrmMedia, FolderOnAnEmptyLibraryShowsItsFirstItem) {
  for (bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "menu");
    QTemporaryDir folder;
    auto copy = [&](const QString& from, const char* name) { QFile::copy(from, folder.filePath(name)); };
    copy(F().Picture, "p10.png");
    copy(F().Picture, "p2.png");
    copy(F().Picture, "b.JPG");
    copy(F().Clip, "c.mp4");
    copy(F().Clip, "d.jpg");  // a video under a picture's name
    QFile notes(folder.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("not media") > 0);
    notes.close();
    QDir(folder.path()).mkdir("sub.png");
    if (dropped)
      Drop({folder.path()});
    else
      View->AddFolder(folder.path());
    ASSERT_TRUE(WaitItems(5));
    QStringList names;
    for (int i = 0; i < 5; ++i) names << QFileInfo(View->imgThumbs->ItemFileName(i)).fileName();
    EXPECT_EQ(names, (QStringList{"b.JPG", "c.mp4", "d.jpg", "p2.png", "p10.png"}));
    EXPECT_EQ(View->imgThumbs->ItemIndex(), 0);
    EXPECT_EQ(Reports, 1);
    EXPECT_TRUE(View->pnThumbs->isVisible());
    EXPECT_TRUE(WaitShown(QSize(64, 48)));
    // d.jpg plays as the video it is.
    View->imgThumbs->SetItemIndex(2);
    EXPECT_TRUE(View->pnMovie->isVisible());
    // Start again with an empty library.
    View.reset();
    SetUp();
    Reports = 0;
  }
}

// Names that are no regular files never reach a reader: nothing waits, the
// person is told, and the window closes at once.
TEST_F(FrmMedia, PipesAndDevicesAreRefused) {
  const QString fifo = Dir.path() + "/pipe.jpg", zero = Dir.path() + "/zero.jpg";
  ASSERT_EQ(::mkfifo(EncodeFileName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  CopyAs(F().Picture, "real.png");
  QStringList errors;
  vxSetErrorHandler([&](const QString& m) { errors << m; });
  View->AddFile(fifo);
  View->AddFile(zero);
  Drop({fifo});
  View->AddFolder(Dir.path());  // only real.png
  ASSERT_TRUE(WaitItems(1));
  EXPECT_EQ(errors.size(), 3) << qPrintable(errors.join("\n"));
  EXPECT_EQ(View->OpenPaths({fifo, zero}).join('\n').toStdString(),
            ("não foi possível abrir \"" + fifo + "\": é um pipe nomeado, não um arquivo comum.\n" +
             "não foi possível abrir \"" + zero + "\": é um dispositivo de caracteres, não um arquivo comum.")
                .toStdString());
  vxSetErrorHandler(nullptr);
  QElapsedTimer closing;
  closing.start();
  View.reset();
  EXPECT_LT(closing.elapsed(), 5000);
}

// The viewer named only a pipe and a device says why on its standard error
// and ends without waiting for a writer.
TEST(ViewerCommandLine, PipesAndDevicesAreNamedAsSuchAndNothingWaits) {
  QTemporaryDir dir;
  const QString fifo = dir.path() + "/pipe.jpg";
  ASSERT_EQ(::mkfifo(EncodeFileName(fifo).constData(), 0600), 0);
  QProcess viewer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", dir.path());  // leaves the person's settings alone
  viewer.setProcessEnvironment(env);
  viewer.start(PIXOMIR3D, {fifo, "/dev/null"});
  ASSERT_TRUE(viewer.waitForFinished(60000));
  EXPECT_EQ(viewer.exitCode(), 2);
  // Qt may add its own warnings; the viewer's lines come in the order named.
  const std::string errors = viewer.readAllStandardError().toStdString();
  const std::string expected = QString("pixomir3d: não foi possível abrir \"" + fifo +
                                       "\": é um pipe nomeado, não um arquivo comum.\n"
                                       "pixomir3d: não foi possível abrir \"/dev/null\": é um dispositivo de "
                                       "caracteres, não um arquivo comum.\n")
                                   .toStdString();
  EXPECT_NE(errors.find(expected), std::string::npos) << errors;
}

TEST_F(FrmMedia, DropsAddPicturesAndVideosAndIgnoreText) {
  Drop({}, "just some text");
  EXPECT_EQ(View->imgThumbs->Count(), 0);
  EXPECT_EQ(Reports, 0);

  // Two pictures on an empty library: the first is shown, the second appended.
  const QString big = Dir.path() + "/big.PNG";
  QImage(200, 100, QImage::Format_RGB32).save(big, "PNG");
  Drop({big, F().Picture});
  ASSERT_TRUE(WaitItems(2));
  EXPECT_EQ(Reports, 1);
  ASSERT_TRUE(WaitShown(QSize(200, 100)));

  // Videos by their bytes, whatever their names; a name that is not UTF-8
  // keeps its bytes.
  Drop({CopyAs(F().Clip, "clip.ico"), CopyAs(F().Clip, "noextension"), F().ClipOddName});
  ASSERT_TRUE(WaitItems(5));
  EXPECT_EQ(View->imgThumbs->ItemFileName(4), F().ClipOddName);
  EXPECT_EQ(View->imgThumbs->ItemIndex(), 0);  // a library with items keeps its selection
  // Their first frames replace the placeholders (128 x 96 for a 4:3 video).
  EXPECT_TRUE(WaitFor([&] {
    const QImage thumb = View->imgThumbs->ItemPicture(4);
    return thumb.width() == 128 && qRed(thumb.pixel(20, 15)) > 200;
  }, 8000));
}

TEST_F(FrmMedia, InternalEngineThroughTheWindow) {
  Drop({F().Clip});  // the first item: picking it plays it
  ASSERT_TRUE(WaitItems(1));
  EXPECT_TRUE(View->pnMovie->isVisible());
  EXPECT_TRUE(View->ImageEnView1->isVisible());
  EXPECT_FLOAT_EQ(View->VolumeBar->Max(), 65535);
  EXPECT_FLOAT_EQ(View->VolumeBar->Value(), 65535);
  ASSERT_TRUE(WaitShown(QSize(160, 120), 8000));
  EXPECT_TRUE(Opaque(View->imgView->Bitmap().ToImage()));
  EXPECT_TRUE(WaitFor([&] { return View->PositionTrack->Max() > 1000; }, 3000));  // the duration in ms
  EXPECT_TRUE(WaitFor([&] { return View->PositionTrack->Value() > 0; }, 3000));

  // A drop while it plays: the video holds, the picture is appended, and it plays on.
  Drop({F().Picture});
  ASSERT_TRUE(WaitItems(2));
  EXPECT_EQ(View->imgThumbs->ItemIndex(), 0);
  EXPECT_EQ(View->InternalVideo().State(), vsRunning);

  // A volume just below 32768 sets 32767 on both channels.
  View->VolumeBar->SetValue(32767.9f);
  EXPECT_NEAR(View->InternalVideo().Volume(), 32767.0 / 65535.0, 1e-9);

  // Seeking pauses, seeks and runs on.
  View->PositionTrack->SetValue(1200);
  EXPECT_EQ(View->InternalVideo().State(), vsRunning);
  EXPECT_TRUE(WaitFor([&] { return View->PositionTrack->Value() >= 1150; }, 3000));

  // Stop rewinds; play starts again from the beginning.
  View->btnStop->OnClick(View->btnStop);
  EXPECT_EQ(View->InternalVideo().State(), vsStopped);
  EXPECT_EQ(View->InternalVideo().Position(), 0);
  View->btnPlay->OnClick(View->btnPlay);
  EXPECT_EQ(View->InternalVideo().State(), vsRunning);
  // The end rewinds and stops the engine.
  EXPECT_TRUE(WaitFor([&] { return View->InternalVideo().State() == vsStopped; }, 6000));
  EXPECT_EQ(View->InternalVideo().Position(), 0);

  // A picture replaces the video and hides the bar and the small view.
  View->imgThumbs->SetItemIndex(1);
  EXPECT_FALSE(View->pnMovie->isVisible());
  EXPECT_FALSE(View->ImageEnView1->isVisible());
  EXPECT_TRUE(WaitShown(QSize(64, 48)));
}

TEST_F(FrmMedia, ExternalEngineThroughTheWindow) {
  View->E1->trigger();
  EXPECT_FALSE(View->InternalEngine());
  Drop({F().Clip});
  ASSERT_TRUE(WaitItems(1));
  EXPECT_TRUE(View->VideoWindow1->isVisible());
  EXPECT_FLOAT_EQ(View->VolumeBar->Max(), 1);
  EXPECT_TRUE(View->Timer1->isActive());
  ASSERT_TRUE(WaitShown(QSize(160, 120), 8000));
  EXPECT_EQ(View->imgView->Tag(), 1);
  EXPECT_TRUE(Opaque(View->imgView->Bitmap().ToImage()));

  // Volume 0.5 is graph volume 5000.
  View->VolumeBar->SetValue(0.5f);
  EXPECT_DOUBLE_EQ(View->ExternalVideo().Volume(), 0.5);

  // With the initial range 0..1 any value below 1 seeks to the start.
  View->PositionTrack->SetValue(0.5f);
  // The timer gives the slider the duration in ms; seeking then lands there.
  View->Timer1Timer(View->Timer1);
  EXPECT_NEAR(View->PositionTrack->Max(), 2000, 100);
  View->PositionTrack->SetValue(1500);
  EXPECT_TRUE(WaitFor([&] { return View->ExternalVideo().Position() >= 1400; }, 3000));

  // Stop rewinds and holds the video; play starts it again.
  View->btnStop->OnClick(View->btnStop);
  EXPECT_EQ(View->ExternalVideo().State(), vsStopped);
  EXPECT_FALSE(View->Timer1->isActive());
  View->btnPlay->OnClick(View->btnPlay);
  EXPECT_EQ(View->ExternalVideo().State(), vsRunning);
  EXPECT_TRUE(View->Timer1->isActive());
}

TEST_F(FrmMedia, BadFilesAreReportedAndNeverShownAsTheOneBefore) {
  View->AddFile(F().Picture);
  ASSERT_TRUE(WaitShown(QSize(64, 48)));
  const QString gone = CopyAs(F().Picture, "gone.png");
  const QString files[] = {F().TruncatedJpeg, F().TruncatedPng, F().EmptyFile, F().TextAsJpeg, gone};
  for (const QString& file : files) View->AddFile(file);
  ASSERT_TRUE(WaitItems(6));
  QFile::remove(gone);
  // A picture that cannot be read is said so, and the one before does not
  // stay on screen as if it were this one.
  QStringList errors;
  vxSetErrorHandler([&](const QString& m) { errors << m; });
  for (int i = 1; i <= 5; ++i) {
    View->imgThumbs->SetItemIndex(0);
    ASSERT_TRUE(WaitShown(QSize(64, 48)));
    errors.clear();
    View->imgThumbs->SetItemIndex(i);
    EXPECT_TRUE(WaitFor([&] { return !View->ShowingImage(); }, 5000));
    EXPECT_NE(Shown(), QSize(64, 48)) << qPrintable(View->imgThumbs->SelectedFileName());
    ASSERT_EQ(errors.size(), 1) << qPrintable(View->imgThumbs->SelectedFileName());
    EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8("Não foi possível abrir a imagem"))) << qPrintable(errors[0]);
  }
  View->imgThumbs->SetItemIndex(0);
  ASSERT_TRUE(WaitShown(QSize(64, 48)));
  // Videos that cannot play stop, and either engine says why in the error box.
  const QString videos[] = {F().AudioOnly, F().CorruptMp4, F().MissingCodec};
  View->InternalVideo().StartTimeoutMs = 2000;
  View->ExternalVideo().StartTimeoutMs = 2000;
  for (QAction* engine : {View->mnMovie, View->E1}) {
    engine->trigger();
    errors.clear();
    for (const QString& video : videos) {
      const qsizetype before = errors.size();
      View->imgThumbs->SetItemIndex(0);  // picked in between, so each video is a new pick
      Drop({video});
      ASSERT_TRUE(WaitFor([&] { return View->imgThumbs->IndexOf(video) >= 0 && !View->ScanningMedia(); }, 5000));
      View->imgThumbs->SetItemIndex(View->imgThumbs->IndexOf(video));
      EXPECT_TRUE(WaitFor([&] { return errors.size() > before; }, 4000)) << qPrintable(video);
    }
    EXPECT_EQ(errors.size(), 3) << qPrintable(errors.join("\n"));
    for (const QString& e : errors) EXPECT_TRUE(e.startsWith(QString::fromUtf8("Não foi possível")));
  }
  vxSetErrorHandler(nullptr);
  EXPECT_EQ(Shown(), QSize(64, 48));
}

// Runs Act on the modal file dialog once it is up.
void WithDialog(const std::function<void(QFileDialog*)>& Act) {
  QTimer::singleShot(0, [Act] {
    QFileDialog* dialog = nullptr;
    if (QTest::qWaitFor([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); },
                        5000))
      Act(dialog);
  });
}

TEST_F(FrmMedia, DialogsAddWhatIsChosenAndNothingWhenCancelled) {
  bool seen = false;
  WithDialog([&](QFileDialog* d) {
    seen = d->fileMode() == QFileDialog::ExistingFiles;
    d->reject();
  });
  View->mnFiles->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(View->imgThumbs->Count(), 0);

  QString entry;
  WithDialog([&](QFileDialog* d) {
    if (auto* combo = d->findChild<QComboBox*>("fileTypeCombo")) entry = combo->currentText();
    d->selectFile(F().Clip);
    QMetaObject::invokeMethod(d, "accept");
  });
  View->mnMovies->trigger();
  EXPECT_EQ(entry, "All (*.mpeg;*.mpg;*.avi;*.wmv;*.mkv;*.flv;*.webm;*.mov;*.mp4)");
  ASSERT_EQ(View->imgThumbs->Count(), 1);
  EXPECT_EQ(View->imgThumbs->ItemFileName(0), F().Clip);
  EXPECT_TRUE(View->InternalVideo().Connected());
  EXPECT_TRUE(WaitShown(QSize(160, 120), 8000));
}

TEST_F(FrmMedia, CommandLinePathsAreAddedAndTheFirstShown) {
  CopyAs(F().Picture, "a.png");
  const QString webp = Dir.path() + "/still.webp";
  QImage(40, 30, QImage::Format_RGB32).save(webp, "WEBP");
  const QStringList failed = View->OpenPaths({Dir.path() + "/no-such-file.png", Dir.path(), F().Clip});
  EXPECT_EQ(failed.join('\n').toStdString(),
            ("não foi possível abrir \"" + Dir.path() + "/no-such-file.png\": não existe.").toStdString());
  ASSERT_TRUE(WaitItems(3));
  EXPECT_EQ(View->imgThumbs->ItemIndex(), 0);
  EXPECT_TRUE(View->pnThumbs->isVisible());
  EXPECT_TRUE(WaitShown(QSize(64, 48)));
  // A picture in a format the old name lists did not know is shown as one.
  View->imgThumbs->SetItemIndex(View->imgThumbs->IndexOf(webp));
  EXPECT_FALSE(View->pnMovie->isVisible());
  EXPECT_TRUE(WaitShown(QSize(40, 30)));
}

// The window is activated while the strip animates its first pick (the event
// loop turns inside it): the video named on the command line still plays.
TEST(FrmMediaStart, ACommandLineVideoPlaysWhenTheWindowIsActivatedMeanwhile) {
  MEDIA_FIXTURES_OR_SKIP();
  TFrmView view;
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  if (view.Activated()) GTEST_SKIP() << "the window was activated before the paths were named";
  QTimer activate;
  QObject::connect(&activate, &QTimer::timeout, [&] {
    if (view.imgThumbs->Count() > 0 && !view.Activated()) view.FormActivate(&view);
  });
  activate.start(1);
  EXPECT_TRUE(view.OpenPaths({MediaFixtures().Clip}).isEmpty());
  EXPECT_TRUE(WaitFor([&] { return !view.ScanningMedia(); }, 5000));
  EXPECT_TRUE(view.Activated());
  EXPECT_TRUE(WaitFor([&] { return view.InternalVideo().Connected(); }, 5000));
  EXPECT_TRUE(view.pnMovie->isVisible());
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PrepareSceneApplication();
  TViewerApplication app(argc, argv);
  auto runtime = std::make_unique<TViewerRuntime>();
  const int rc = RUN_ALL_TESTS();
  runtime.reset();
  return rc;
}
