// The main window as a desktop viewer is used: keys and the "Exibir" menu,
// full screen, the title naming what is shown, the playback bar's clock and
// mute toggle, tooltips, remembered settings, and the side columns fitted to
// short windows.
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "viewer/uFrmView.h"
#include "viewer/view_settings.h"

namespace {

constexpr float kSideColumnHeight = 466;  // the side columns' design height
const char* const kDesignCentre = "designCentre";

QString Minutes(qint64 ms) {
  const qint64 s = std::max<qint64>(0, ms) / 1000;
  if (s >= 3600)
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

}  // namespace

void TFrmView::BuildUse() {
  BuildViewMenu();
  BuildClockAndMute();
  SetTooltips();
  // Each slider's centre at design size is stored before any fitting, so FitSideSliders always
  // scales from the design place rather than compounding earlier resizes. The columns' parent
  // widgets are then filtered so their resizes refit.
  for (TvxLayout* column : {Root6, Root7}) {
    for (auto* slider : column->findChildren<TvxHudTrackBar*>(Qt::FindDirectChildrenOnly))
      slider->setProperty(kDesignCentre, QRectF(slider->Position(), slider->Size()).center());
    column->parentWidget()->installEventFilter(this);
  }
  // Items come and go inside the strip, and the pick moves: the title follows.
  imgThumbs->installEventFilter(this);
  // The strip's earlier handler is kept and called after the title update, so both run on each
  // selection change.
  const TvxNotifyEvent pick = imgThumbs->OnChange;
  imgThumbs->OnChange = [this, pick](QObject* sender) {
    UpdateTitle();
    if (pick) pick(sender);
  };
  // Sets the title once, before any selection change has happened.
  UpdateTitle();
}

void TFrmView::BuildViewMenu() {
  // The menu is inserted before S1's entry in the menu bar.
  mnView = new QMenu(QStringLiteral("Exibir"), mnMenu);
  mnView->setObjectName("mnView");
  mnMenu->insertMenu(S1->menuAction(), mnView);
  auto item = [this](QAction*& action, const char* name, const char* caption, QList<QKeySequence> keys,
                     void (TFrmView::*handler)()) {
    // fromUtf8 because the captions carry accented letters.
    action = mnView->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setShortcuts(keys);
    if (handler) connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  // Navigation items get no handler here because they need an argument; they are connected below
  // instead.
  item(mnNext, "mnNext", "Próximo", {Qt::Key_Right, Qt::Key_PageDown}, nullptr);
  item(mnPrevious, "mnPrevious", "Anterior", {Qt::Key_Left, Qt::Key_PageUp}, nullptr);
  item(mnFirst, "mnFirst", "Primeiro", {Qt::Key_Home}, nullptr);
  item(mnLast, "mnLast", "Último", {Qt::Key_End}, nullptr);
  mnView->addSeparator();
  item(mnPlayPause, "mnPlayPause", "Reproduzir/Pausar", {Qt::Key_Space}, &TFrmView::PlayPause);
  item(mnFullScreen, "mnFullScreen", "Tela Cheia", {Qt::Key_F11}, &TFrmView::ToggleFullScreen);
  item(mnResetPose, "mnResetPose", "Restaurar Posição", {Qt::Key_R}, &TFrmView::ResetPose);
  mnView->addSeparator();
  item(mnRemove, "mnRemove", "Remover da Lista", {Qt::Key_Delete}, &TFrmView::RemoveSelectedItem);
  connect(mnNext, &QAction::triggered, this, [this] { StepItem(1); });
  connect(mnPrevious, &QAction::triggered, this, [this] { StepItem(-1); });
  connect(mnFirst, &QAction::triggered, this, [this] { SelectItem(0); });
  // On an empty strip this asks for -1, which SelectItem ignores because Count() is 0.
  connect(mnLast, &QAction::triggered, this, [this] { SelectItem(imgThumbs->Count() - 1); });

  // Esc only leaves full screen; it is no menu item.
  mnLeaveFullScreen = new QAction(QStringLiteral("Sair da Tela Cheia"), this);
  mnLeaveFullScreen->setObjectName("mnLeaveFullScreen");
  mnLeaveFullScreen->setShortcut(Qt::Key_Escape);
  mnLeaveFullScreen->setEnabled(false);
  addAction(mnLeaveFullScreen);
  connect(mnLeaveFullScreen, &QAction::triggered, this, [this] {
    if (isFullScreen()) ToggleFullScreen();
  });
  connect(mnQuit, &QAction::triggered, this, &QWidget::close);
}

void TFrmView::BuildClockAndMute() {
  lbTime = new TvxHudLabel(Root4);
  lbTime->setObjectName("lbTime");
  // Right of the volume, inside a 1024-pixel-wide window.
  lbTime->SetBounds(866, 14, 92, 17);
  lbTime->setFont(vxHud::Font(13, true));
  lbTime->SetTextAlign(Qt::AlignCenter);
  lbTime->SetText(ClockText(0, 0));
  cbxMute = new TvxHudCheckBox(Root4);
  cbxMute->setObjectName("cbxMute");
  cbxMute->SetBounds(960, 13, 62, 19);
  cbxMute->SetText(QStringLiteral("Mudo"));
  cbxMute->setFont(vxHud::Font(13, true));
  cbxMute->OnChange = [this](QObject*) { SetMuted(cbxMute->IsChecked()); };
  FClock = new QTimer(this);
  FClock->setObjectName("Clock");
  // Four clock updates per second while a video panel is shown; eventFilter starts and stops the
  // timer.
  FClock->setInterval(250);
  connect(FClock, &QTimer::timeout, this, &TFrmView::UpdateClock);
  pnMovie->installEventFilter(this);
  // The volume a video starts at is the one last set.
  const TvxNotifyEvent volumeChange = VolumeBar->OnChange;
  // The earlier handler runs first, then the level is stored as a 0..1 fraction of the bar's
  // maximum; it is skipped when the maximum is 0, avoiding a division by zero.
  VolumeBar->OnChange = [this, volumeChange](QObject* sender) {
    if (volumeChange) volumeChange(sender);
    if (VolumeBar->Max() > 0) FVolume = std::clamp(double(VolumeBar->Value() / VolumeBar->Max()), 0.0, 1.0);
    Remember("volume", FVolume);
  };
}

void TFrmView::SetTooltips() {
  const struct {
    QWidget* Control;
    const char* Tip;
  } tips[] = {
      {tbRotateX, "Girar a imagem em torno do eixo X"},
      {tbRotateY, "Girar a imagem em torno do eixo Y"},
      {tbRotateZ, "Girar a imagem em torno do eixo Z"},
      {tbPositionX, "Mover a imagem no eixo X"},
      {tbPositionY, "Mover a imagem no eixo Y"},
      {tbPositionZ, "Mover a imagem no eixo Z"},
      {tbScaleX, "Escala da imagem no eixo X"},
      {tbScaleY, "Escala da imagem no eixo Y"},
      {tbScaleZ, "Escala da imagem no eixo Z"},
      {HudComboColorBox1, "Cor da moldura da imagem"},
      {HudComboColorBox2, "Cor do fundo da cena"},
      {lbTime, "Tempo decorrido / duração"},
      {cbxMute, "Silenciar o vídeo"},
  };
  // Tips are UTF-8 literals with accents, hence fromUtf8.
  for (const auto& t : tips) t.Control->setToolTip(QString::fromUtf8(t.Tip));
}

// ---------------------------------------------------------------------------
// Moving through the strip

void TFrmView::SelectItem(int index) {
  // An empty strip selects nothing; otherwise the index is clamped, so stepping past either end
  // stays at the end instead of wrapping.
  if (imgThumbs->Count() == 0) return;
  imgThumbs->SetItemIndex(std::clamp(index, 0, imgThumbs->Count() - 1));
}

void TFrmView::StepItem(int delta) {
  const int at = imgThumbs->ItemIndex();
  // With nothing selected any step lands on the first item; at the last item a step of +1 asks for
  // the same index, which SetItemIndex drops without firing OnChange.
  SelectItem(at < 0 ? 0 : at + delta);
}

void TFrmView::RemoveSelectedItem() {
  const int index = imgThumbs->ItemIndex();
  if (index < 0) return;
  // Decided before removal, since removing the selected item leaves no selection to compare.
  const bool video = !FPlaying.isEmpty() && imgThumbs->SelectedFileName() == FPlaying;
  imgThumbs->RemoveItem(index);  // thumbnails on their way find their items by file name
  if (imgThumbs->Count() > 0) {
    // The strip left the selection at -1, so this selection fires OnChange; with 5 items, removing
    // index 4 selects 3, and removing 1 selects the item that moved into place 1.
    SelectItem(std::min(index, imgThumbs->Count() - 1));
  } else {
    if (video || pnMovie->isVisible()) StopMovie(true);
    FShowRequest = 0;
    FPlaying.clear();
    pnMovie->hide();
    VideoWindow1->hide();
    ImageEnView1->hide();
    LoadDefaultPicture();
  }
  // Also covers the empty strip, where no selection change calls UpdateTitle.
  UpdateTitle();
}

// ---------------------------------------------------------------------------
// Full screen, playback, pose

void TFrmView::ToggleFullScreen() {
  // XOR flips only the full-screen bit, so states such as maximized come back on leaving.
  setWindowState(windowState() ^ Qt::WindowFullScreen);
  // Esc is live only while in full screen.
  mnLeaveFullScreen->setEnabled(windowState() & Qt::WindowFullScreen);
}

void TFrmView::SceneDoubleClick() { ToggleFullScreen(); }

void TFrmView::PlayPause() {
  // Does nothing while a picture is shown.
  if (!pnMovie->isVisible()) return;  // a picture is shown
  // The engine in use depends on FInternal; the same choice recurs wherever the active engine is
  // read.
  const TvxVideoEngine& engine = FInternal ? static_cast<TvxVideoEngine&>(*FInternalVideo) : *FExternalVideo;
  // A running video pauses; any other state plays.
  if (engine.State() == vsRunning)
    btnPauseClick(btnPause);
  else
    btnPlayClick(btnPlay);
}

void TFrmView::ResetPose() {
  Dummy1->RotationAngle().SetX(0), Dummy1->RotationAngle().SetY(0), Dummy1->RotationAngle().SetZ(10);
  Dummy2->RotationAngle().SetX(0), Dummy2->RotationAngle().SetY(0), Dummy2->RotationAngle().SetZ(10);
  Camera1->Position().SetX(0), Camera1->Position().SetY(-14), Camera1->Position().SetZ(0);
  // The sliders move the layer with them; position Z is not a slider's start.
  for (int i = 0; i < kLayerSliderCount; ++i) {
    const TLayerSlider& s = LayerSliders()[i];
    findChild<TvxHudTrackBar*>(s.Name)->SetValue(s.Start);
  }
  FrameLayer->Position().SetX(0), FrameLayer->Position().SetY(0), FrameLayer->Position().SetZ(0.5f);
  FrameLayer->RotationAngle().SetX(0), FrameLayer->RotationAngle().SetY(0), FrameLayer->RotationAngle().SetZ(0);
  FrameLayer->Scale().SetX(1), FrameLayer->Scale().SetY(1), FrameLayer->Scale().SetZ(1);
}

// ---------------------------------------------------------------------------
// Title and clock

QString TFrmView::TitleText() const {
  const QString app = QStringLiteral("Pixomir 3D");
  const int index = imgThumbs->ItemIndex();
  if (index < 0) return app;
  return QStringLiteral("%1 \u2014 %2/%3 \u2014 %4")
      .arg(QFileInfo(imgThumbs->ItemFileName(index)).fileName())
      .arg(index + 1)
      .arg(imgThumbs->Count())
      .arg(app);
}

void TFrmView::UpdateTitle() {
  // Clearing the flag lets the next child change in the strip queue another update.
  FTitlePosted = false;
  setWindowTitle(TitleText());
}

QString TFrmView::ClockText(qint64 positionMs, qint64 durationMs) {
  // For example 65000 ms of 3725000 ms reads "1:05 / 1:02:05"; negative times read as 0:00.
  return Minutes(positionMs) + QStringLiteral(" / ") + Minutes(durationMs);
}

void TFrmView::UpdateClock() {
  const TvxVideoEngine& engine = FInternal ? static_cast<TvxVideoEngine&>(*FInternalVideo) : *FExternalVideo;
  lbTime->SetText(ClockText(engine.Position(), engine.Duration()));
}

void TFrmView::SetMuted(bool on) {
  FMuted = on;
  // If SetIsChecked fires the check box's OnChange, the call returns here with the same value and
  // stops at this test.
  if (cbxMute->IsChecked() != on) cbxMute->SetIsChecked(on);
  // Muting silences both engines; unmuting restores only the active one.
  if (on) {
    FInternalVideo->SetVolume(0);
    FExternalVideo->SetVolume(0);
  } else if (FInternal) {
    // FVolume scaled to 0..65535, then the same value is put in both 16-bit halves: 0.5 gives
    // 32768 (0x8000) and 0x80008000.
    SetWaveOutVolume(quint32(std::lround(FVolume * 65535)) * 0x10001u);
  } else {
    FExternalVideo->SetVolume(FVolume);
  }
}

// ---------------------------------------------------------------------------
// Engines: one video at a time, its first frame after a stop

void TFrmView::StopOtherEngine() {
  // Only one engine runs at a time: the inactive one is disconnected and its view hidden, and the
  // external one also stops Timer1.
  if (FInternal) {
    FExternalVideo->Disconnect();
    Timer1->stop();
    VideoWindow1->hide();
  } else {
    FInternalVideo->Disconnect();
    ImageEnView1->hide();
  }
}

void TFrmView::ShowFirstFrame() {
  SetPositionTrackQuietly(PositionTrack->Max(), 0);
  lbTime->SetText(ClockText(0, (FInternal ? static_cast<TvxVideoEngine&>(*FInternalVideo) : *FExternalVideo).Duration()));
  // Without a current file no frame is asked for.
  if (FPlaying.isEmpty()) return;
  const quint64 id = FThumbnailer->RequestVideoFrame(FPlaying, QSize());
  // Stored so a later request makes this answer stale.
  FFirstFrameRequest = id;
  // The connection lives as long as this context object; deleting it after the matching answer
  // disconnects the lambda.
  auto* context = new QObject(this);
  connect(FThumbnailer.get(), &TvxThumbnailer::Ready, context,
          [this, id, context](quint64 answer, const QString&, const QImage& picture, const QString&) {
            // Answers to other requests share the signal and are ignored.
            if (answer != id) return;
            context->deleteLater();
            const TvxVideoEngine& engine =
                FInternal ? static_cast<TvxVideoEngine&>(*FInternalVideo) : *FExternalVideo;
            // Played on meanwhile, or something else shown: the frame is late.
            if (FFirstFrameRequest != id || engine.State() != vsStopped || picture.isNull()) return;
            ShowStill(picture);
            ShowInSmallView(FInternal ? ImageEnView1 : VideoWindow1, imgView->Bitmap());
          });
}

void TFrmView::ShowStill(const QImage& picture) {
  {
    // The bitmap is written only under its mutex, which is released before the repaint.
    QMutexLocker lock(&imgView->BitmapMutex());
    imgView->Bitmap().Assign(picture);
  }
  imgView->Repaint();
}

void TFrmView::ShowUnreadable(const QString& fileName) {
  // The picture before must not stand for this one: an empty tile shows
  // while the box says why.
  QImage blank(160, 120, QImage::Format_ARGB32_Premultiplied);
  blank.fill(QColor(40, 40, 48));
  QPainter p(&blank);
  p.setPen(QPen(QColor(150, 150, 160), 3));
  p.drawLine(60, 40, 100, 80);
  p.drawLine(100, 40, 60, 80);
  p.end();
  ShowStill(blank);
  vxReportError(QString::fromUtf8("Não foi possível abrir a imagem \"%1\": o arquivo não existe ou não é uma imagem legível.")
                    .arg(QFileInfo(fileName).fileName()));
}

// ---------------------------------------------------------------------------
// Side columns in short windows

void TFrmView::FitSideSliders(TvxLayout* column) {
  // At the design height and above the sliders keep their places; below it
  // the column shrinks as a whole, so the last slider stays in reach.
  const float k = std::min(1.0f, float(column->parentWidget()->height()) / kSideColumnHeight);
  for (auto* slider : column->findChildren<TvxHudTrackBar*>(Qt::FindDirectChildrenOnly)) {
    const QPointF c = slider->property(kDesignCentre).toPointF();
    const float length = 100 * k;
    slider->SetBounds(float(c.x()) - length / 2, float(c.y()) * k - 7.5f, length, 15);
  }
}

// ---------------------------------------------------------------------------
// Settings

void TFrmView::Remember(const QString& key, const QVariant& value) {
  // Nothing is written while FRemember is off, as during RestoreSettings.
  if (FRemember) QSettings().setValue(key, value);
}

QString TFrmView::DialogFolder(const char* dialog) const {
  // A remembered folder is used only while remembering is on and the folder still exists.
  const QString last = FRemember ? QSettings().value(QStringLiteral("dialogs/") + dialog).toString() : QString();
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  // The desktop folder is often missing on Linux: the pictures folder, else home.
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

void TFrmView::RememberDialogFolder(const char* dialog, const QString& folder) {
  Remember(QStringLiteral("dialogs/") + dialog, folder);
}

void TFrmView::SaveWindowState() {
  Remember("window/geometry", saveGeometry());
  Remember("window/state", saveState());
}

bool TFrmView::RestoreSettings() {
  QSettings settings;
  FRemember = false;  // what is read back is not written again
  // The result tells the caller whether a saved geometry was applied.
  const bool placed = restoreGeometry(settings.value("window/geometry").toByteArray());
  restoreState(settings.value("window/state").toByteArray());
  if (settings.value("engine").toString() == QLatin1String("Externo")) E1->trigger();
  // A missing key gives -1, which triggers an action only if one carries -1 as data.
  const int quality = settings.value("quality", -1).toInt();
  for (QAction* a : FQualityGroup->actions())
    if (a->data().toInt() == quality) a->trigger();
  const int fill = settings.value("fillMode", -1).toInt();
  for (QAction* a : FImageModeGroup->actions())
    if (a->data().toInt() == fill) a->trigger();
  // A missing volume means full; stored values are clamped to 0..1.
  FVolume = std::clamp(settings.value("volume", 1.0).toDouble(), 0.0, 1.0);
  const int effect = settings.value("effect", -1).toInt();
  // An effect index outside the list is ignored.
  if (effect >= 0 && effect < cbxEffects->Count()) cbxEffects->SetItemIndex(effect);
  FRemember = true;
  return placed;
}

bool TFrmView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Only a left double-click on the scene is consumed; all other events go on to MediaEventFilter.
  if (watched == dxScene1 && type == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    SceneDoubleClick();
    return true;
  }
  // Adding or removing many items queues a single title update, run once the event loop is back.
  if (watched == imgThumbs && (type == QEvent::ChildAdded || type == QEvent::ChildRemoved) && !FTitlePosted) {
    FTitlePosted = true;
    QTimer::singleShot(0, this, &TFrmView::UpdateTitle);
  }
  if (watched == pnMovie && (type == QEvent::Show || type == QEvent::Hide)) {
    if (type == QEvent::Show) {
      // Updates the label at once rather than after the first 250 ms tick.
      UpdateClock();
      FClock->start();
    } else {
      FClock->stop();
    }
  }
  // pnLeft and pnRigth are the resizes that refit the left and right columns.
  if (type == QEvent::Resize && watched == pnLeft) FitSideSliders(Root6);
  if (type == QEvent::Resize && watched == pnRigth) FitSideSliders(Root7);
  return MediaEventFilter(watched, event);
}
