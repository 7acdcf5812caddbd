// The main window's media library (the thumbnail strip, adding pictures,
// folders and videos, drops, picking an item) and video playback on the two
// engines (the playback bar, seeking, volume, frames into the layer).
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMutexLocker>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/media/vx_media_files.h"
#include "platform/scene/vx_animation.h"
#include "viewer/uFrmView.h"

namespace {

// An error that reaches a handler is shown in the standard error box.
template <class F>
void MediaGuarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    vxReportError(QString::fromUtf8(e.what()));
  }
}

constexpr quint32 kFullVolume = 0xFFFFFFFFu;
// Strip item tags: a video, and an item whose thumbnail could not be made.
constexpr int kVideoTag = 1;
constexpr int kNoThumbnailTag = 2;
// Thumbnail jobs asked for at a time.
constexpr size_t kThumbJobs = 6;

QImage DrawPlaceholder(bool video) {
  QImage img(100, 75, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(40, 40, 48));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 150, 160), 2));
  if (video) {
    p.setBrush(QColor(150, 150, 160));
    const QPointF tri[] = {{40, 22}, {40, 53}, {64, 37.5}};
    p.drawPolygon(tri, 3);
  } else {
    p.drawLine(38, 25, 62, 50);
    p.drawLine(62, 25, 38, 50);
  }
  return img;
}

// What an item shows while its picture loads, or when it cannot be read: a
// dark tile, with a play mark for videos. One of each, shared by every item.
QImage Placeholder(bool video) {
  static const QImage picture = DrawPlaceholder(false), movie = DrawPlaceholder(true);
  return video ? movie : picture;
}

void ReportUnopenedVideo(const QString& fileName) {
  vxReportError(QStringLiteral("Não foi possível abrir o vídeo \"%1\".").arg(QFileInfo(fileName).fileName()));
}

int TagOfAction(QObject* sender) {
  const auto* action = qobject_cast<QAction*>(sender);
  return action ? action->data().toInt() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up

void TFrmView::BuildMedia() {
  FInternalVideo = std::make_unique<TvxInternalVideoEngine>();
  FExternalVideo = std::make_unique<TvxExternalVideoEngine>();
  FThumbnailer = std::make_unique<TvxThumbnailer>();
  FScanner = std::make_unique<TvxMediaScanner>();
  // The small views show the playing video, fitted, on black.
  for (QWidget* view : {VideoWindow1, ImageEnView1}) {
    auto* screen = new QLabel(view);
    screen->setObjectName(view->objectName() + "Screen");
    screen->setAlignment(Qt::AlignCenter);
    screen->setGeometry(0, 0, view->width(), view->height());
  }
  // Dropped names are taken from the drop itself as well, so names that are
  // not UTF-8 survive (the scene's drag object holds them as text).
  dxScene1->installEventFilter(this);
}

void TFrmView::BindMediaEvents() {
  auto bind = [this](TvxNotifyEvent& event, void (TFrmView::*handler)(QObject*)) {
    event = [this, handler](QObject* sender) { MediaGuarded([&] { (this->*handler)(sender); }); };
  };
  bind(imgThumbs->OnChange, &TFrmView::imgThumbsChange);
  // Items added, removed or scrolled: thumbnails for the new view, and the
  // title's count.
  imgThumbs->OnViewChange = [this](QObject*) {
    RequestVisibleThumbnails();
    UpdateTitle();
  };
  bind(VolumeBar->OnChange, &TFrmView::VolumeBarChange);
  bind(FPositionTrackBinding, &TFrmView::PositionTrackChange);
  PositionTrack->OnChange = FPositionTrackBinding;
  bind(btnPlay->OnClick, &TFrmView::btnPlayClick);
  bind(btnPause->OnClick, &TFrmView::btnPauseClick);
  bind(btnStop->OnClick, &TFrmView::btnStopClick);
  Root1->OnDragOver = [this](QObject* s, const TvxDragObject& d, const QPointF& p, bool& accept) {
    MediaGuarded([&] { Root1DragOver(s, d, p, accept); });
  };
  Root1->OnDragDrop = [this](QObject* s, const TvxDragObject& d, const QPointF& p) {
    MediaGuarded([&] { Root1DragDrop(s, d, p); });
  };
  auto click = [this](QAction* action, void (TFrmView::*handler)(QObject*)) {
    connect(action, &QAction::triggered, this,
            [this, action, handler] { MediaGuarded([&] { (this->*handler)(action); }); });
  };
  click(mnFiles, &TFrmView::mnFilesClick);
  click(mnFolder, &TFrmView::mnFolderClick);
  click(mnMovies, &TFrmView::mnMoviesClick);
  click(mnMovie, &TFrmView::mnMovieClick);
  click(E1, &TFrmView::mnMovieClick);
  connect(Timer1, &QTimer::timeout, this, [this] { MediaGuarded([&] { Timer1Timer(Timer1); }); });

  TvxInternalVideoEngine* internal = FInternalVideo.get();
  connect(internal, &TvxVideoEngine::NewFrame, this,
          [this] { MediaGuarded([&] { ImageEnView1DShowNewFrame(ImageEnView1); }); });
  connect(internal, &TvxVideoEngine::EndOfStream, this,
          [this] { MediaGuarded([&] { ImageEnView1DShowEvent(ImageEnView1); }); });
  // Either engine's own failures reach the error box, as a failing engine
  // call would: silence would read as success.
  for (TvxVideoEngine* engine : {static_cast<TvxVideoEngine*>(internal), static_cast<TvxVideoEngine*>(FExternalVideo.get())})
    connect(engine, &TvxVideoEngine::ErrorOccurred, this, [](const QString& reason) {
      vxReportError(QStringLiteral("Não foi possível reproduzir o vídeo: %1").arg(reason));
    });
  connect(internal, &TvxVideoEngine::DurationChanged, this, [this](qint64 ms) {
    // The file loads after PlayMovie has asked for its duration.
    if (FInternal) SetPositionTrackQuietly(float(ms), PositionTrack->Value());
  });
  // Both engines rewind and stop at the end, so Play starts the video again.
  connect(FExternalVideo.get(), &TvxVideoEngine::EndOfStream, this,
          [this] { MediaGuarded([&] { if (!FInternal) btnStopClick(btnStop); }); });
  connect(FExternalVideo.get(), &TvxVideoEngine::NewFrame, this, [this] {
    MediaGuarded([&] {
      const TvxVideoSample sample = FExternalVideo->TakeSample();
      if (!sample.IsNull()) SampleGrabber1Buffer(VideoWindow1, sample);
    });
  });
  connect(FScanner.get(), &TvxMediaScanner::Found, this,
          [this](quint64 id, const TvxMediaScanPart& part, bool last) {
            MediaGuarded([&] { MediaFound(id, part, last); });
          });
  connect(FThumbnailer.get(), &TvxThumbnailer::Ready, this,
          [this](quint64 id, const QString&, const QImage& picture, const QString&) { ThumbnailReady(id, picture); });
}

bool TFrmView::MediaEventFilter(QObject* watched, QEvent* event) {
  if (watched == dxScene1 && event->type() == QEvent::Drop) {
    FDroppedFiles.clear();
    if (const QMimeData* mime = static_cast<QDropEvent*>(event)->mimeData())
      for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) FDroppedFiles << FileNameFromUrl(url);
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The strip

void TFrmView::AddFile(const QString& fileName) { AddPaths({fileName}, {}); }

void TFrmView::AddFolder(const QString& folder) { AddPaths({folder}, {}); }

void TFrmView::AddBitmap(const QString& fileName, const QImage& bitmap) {
  imgThumbs->AddItem(fileName, bitmap);
  if (imgThumbs->Count() == 1) imgThumbs->SetItemIndex(0);
}

void TFrmView::AddMovie(const QString& fileName) {
  // The first frame is made in the background when the item comes into view;
  // the item shows a placeholder until then (and for good when it cannot be made).
  imgThumbs->AddItem(fileName, Placeholder(true), kVideoTag);
  if (imgThumbs->Count() == 1) imgThumbs->SetItemIndex(0);
}

void TFrmView::AddPaths(const QStringList& paths, TScanRequest request) {
  if (paths.isEmpty()) return;
  FScans[FScanner->Scan(paths)] = request;
}

void TFrmView::MediaFound(quint64 id, const TvxMediaScanPart& part, bool last) {
  const auto it = FScans.find(id);
  if (it == FScans.end()) return;
  TScanRequest& request = it->second;
  const bool wasEmpty = imgThumbs->Count() == 0;
  int firstNew = -1, firstKnown = -1;
  for (const TvxMediaEntry& entry : part.Entries) {
    const int known = imgThumbs->IndexOf(entry.FileName);
    if (known >= 0) {
      if (firstKnown < 0) firstKnown = known;
      continue;
    }
    const bool video = entry.Kind == TvxMediaKind::Video;
    const int index = imgThumbs->AddItem(entry.FileName, Placeholder(video), video ? kVideoTag : 0);
    if (firstNew < 0) firstNew = index;
  }
  for (const QString& failed : part.Failed)
    vxReportError(QStringLiteral("Não foi possível abrir \"%1\": não é um arquivo nem uma pasta.")
                      .arg(QFileInfo(failed).fileName()));
  // The first part that brings anything decides what is shown: the first new
  // item on an empty library (or when asked), a file already there when
  // nothing is new; otherwise the selection stays.
  int pick = -1;
  if (firstNew >= 0 && (wasEmpty || request.ShowFirst))
    pick = firstNew;
  else if (firstNew < 0)
    pick = firstKnown;
  if (!request.Reported && (firstNew >= 0 || firstKnown >= 0)) {
    request.Reported = true;
    if (pick >= 0) {
      pnThumbs->show();
      // Named on the command line: shown even before the window's first
      // activation. Decided before the pick, since the pick's animation turns
      // the event loop and the window may be activated meanwhile.
      const bool showHere = request.ShowFirst && !FActivate;
      imgThumbs->SetItemIndex(pick);
      if (showHere) {
        if (ItemIsVideo(pick))
          PlayMovie(imgThumbs->ItemFileName(pick));
        else
          ShowImage(imgThumbs->ItemFileName(pick));
      }
    }
  }
  if (last) {
    if (request.ResumeVideo) {
      TvxVideoEngine& engine = FInternal ? static_cast<TvxVideoEngine&>(*FInternalVideo) : *FExternalVideo;
      if (engine.State() == vsPaused) engine.Run();
    }
    FScans.erase(it);
  }
}

bool TFrmView::ItemIsVideo(int index) const { return imgThumbs->ItemTag(index) & kVideoTag; }

void TFrmView::RequestVisibleThumbnails() {
  // What is in view first, then a view's width on either side; a few jobs at
  // a time, so a scroll reaches the new view at once.
  const int first = imgThumbs->FirstVisible(), last = imgThumbs->LastVisible();
  const int margin = std::max(4, last - first);
  auto request = [this](int index) {
    if (index < 0 || index >= imgThumbs->Count() || imgThumbs->ItemHasPicture(index) ||
        (imgThumbs->ItemTag(index) & kNoThumbnailTag))
      return;
    const QString name = imgThumbs->ItemFileName(index);
    for (const auto& [id, pending] : FThumbRequests)
      if (pending == name) return;
    FThumbRequests[FThumbnailer->RequestThumbnail(name, ItemIsVideo(index))] = name;
  };
  for (int i = first; i < last && FThumbRequests.size() < kThumbJobs; ++i) request(i);
  for (int d = 0; d < margin && FThumbRequests.size() < kThumbJobs; ++d) {
    request(last + d);
    request(first - 1 - d);
  }
}

void TFrmView::ThumbnailReady(quint64 id, const QImage& picture) {
  const auto it = FThumbRequests.find(id);
  if (it == FThumbRequests.end()) return;
  const int index = imgThumbs->IndexOf(it->second);
  FThumbRequests.erase(it);
  if (picture.isNull())
    imgThumbs->SetItemTag(index, imgThumbs->ItemTag(index) | kNoThumbnailTag);
  else
    imgThumbs->SetItemPicture(index, picture);
  RequestVisibleThumbnails();
}

namespace {

// Why Path is neither a regular file nor a folder, in words; empty when it is
// one. Looks without opening, so a named pipe cannot make it wait.
QString PathProblem(const QString& path) {
  struct stat st;
  if (::stat(EncodeFileName(path).constData(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return QStringLiteral("não existe");
    if (errno == EACCES) return QString::fromUtf8("sem permissão de acesso");
    return QString::fromLocal8Bit(std::strerror(errno));
  }
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return {};
  const char* kind = S_ISFIFO(st.st_mode)   ? "um pipe nomeado"
                     : S_ISCHR(st.st_mode)  ? "um dispositivo de caracteres"
                     : S_ISBLK(st.st_mode)  ? "um dispositivo de blocos"
                     : S_ISSOCK(st.st_mode) ? "um socket"
                                            : nullptr;
  if (!kind) return QString::fromUtf8("não é um arquivo comum");
  return QString::fromUtf8("é %1, não um arquivo comum").arg(QString::fromUtf8(kind));
}

}  // namespace

QStringList TFrmView::OpenPaths(const QStringList& paths) {
  QStringList failed, found;
  for (const QString& path : paths) {
    const QString problem = PathProblem(path);
    if (problem.isEmpty())
      found << path;
    else
      failed << QString::fromUtf8("não foi possível abrir \"%1\": %2.").arg(path, problem);
  }
  AddPaths(found, {.ShowFirst = true});
  return failed;
}

// ---------------------------------------------------------------------------
// Menus and drops

void TFrmView::mnFilesClick(QObject*) {
  QFileDialog dialog(this, QString(), DialogFolder("mnFiles"),
                     QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png *.tif *.tiff *.gif *.ico)"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setOption(QFileDialog::ReadOnly, true);
  if (dialog.exec() != QDialog::Accepted) return;
  RememberDialogFolder("mnFiles", dialog.directory().absolutePath());
  AddPaths(dialog.selectedFiles(), {});
}

void TFrmView::mnFolderClick(QObject*) {
  const QString folder = QFileDialog::getExistingDirectory(this, QString(), DialogFolder("mnFolder"));
  if (folder.isEmpty()) return;
  RememberDialogFolder("mnFolder", QFileInfo(folder).absolutePath());
  AddFolder(folder);
}

void TFrmView::mnMoviesClick(QObject*) {
  // Qt matches patterns separated by spaces; the entry still reads as designed.
  QFileDialog dialog(this, QString(), DialogFolder("mnMovies"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QStringLiteral("All (*.mpeg *.mpg *.avi *.wmv *.mkv *.flv *.webm *.mov *.mp4)"));
  if (auto* entry = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    entry->setItemText(0, QStringLiteral("All (*.mpeg;*.mpg;*.avi;*.wmv;*.mkv;*.flv;*.webm;*.mov;*.mp4)"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString file = AbsoluteFileName(dialog.selectedFiles().first());
  RememberDialogFolder("mnMovies", dialog.directory().absolutePath());
  if (imgThumbs->IndexOf(file) < 0) AddMovie(file);
  PlayMovie(file);
}

void TFrmView::Root1DragOver(QObject*, const TvxDragObject&, const QPointF&, bool& accept) { accept = true; }

void TFrmView::Root1DragDrop(QObject*, const TvxDragObject& data, const QPointF&) {
  if (data.Files.isEmpty()) return;
  const QStringList files = FDroppedFiles.size() == data.Files.size() ? FDroppedFiles : data.Files;
  // A playing video holds still while the files are added (a paused one stays paused).
  TvxVideoEngine& engine = FInternal ? static_cast<TvxVideoEngine&>(*FInternalVideo) : *FExternalVideo;
  const bool wasPlaying = engine.State() == vsRunning;
  if (wasPlaying) engine.Pause();
  AddPaths(files, {.ResumeVideo = wasPlaying});
}

void TFrmView::imgThumbsChange(QObject*) {
  pnThumbs->show();
  const QString name = imgThumbs->SelectedFileName();
  if (!name.isEmpty() && FActivate) {
    if (!ItemIsVideo(imgThumbs->ItemIndex()))
      ShowImage(name);
    else
      PlayMovie(name);
  }
  if (TvxImage* image = imgThumbs->SelectedImage())
    AnimateFloatWait(image, "RotationAngle", 360, 0.5f);
}

void TFrmView::ShowImage(const QString& fileName) {
  StopMovie(true);
  pnMovie->hide();
  VideoWindow1->hide();
  ImageEnView1->hide();
  // Decoded off the UI thread; a picture that cannot be read leaves the one
  // shown as it is. A later pick wins over an earlier one still decoding.
  const quint64 id = FThumbnailer->RequestPicture(fileName, QSize());
  FShowRequest = id;
  QObject* context = new QObject(this);
  connect(FThumbnailer.get(), &TvxThumbnailer::Ready, context,
          [this, id, context, fileName](quint64 answer, const QString&, const QImage& picture, const QString&) {
            if (answer != id) return;
            context->deleteLater();
            if (FShowRequest != id) return;
            FShowRequest = 0;
            if (picture.isNull()) {
              FShownFile.clear();
              ShowUnreadable(fileName);
              return;
            }
            FShownFile = fileName;
            ShowStill(picture);
          });
}

// ---------------------------------------------------------------------------
// Playback

void TFrmView::mnMovieClick(QObject* sender) {
  FInternal = TagOfAction(sender) == 0;
  Remember("engine", FInternal ? "Interno" : "Externo");
}

void TFrmView::PlayMovie(const QString& fileName) {
  FShowRequest = 0;  // a picture still decoding must not cover the video
  FShownFile.clear();
  FFirstFrameRequest = 0;
  FPlaying = fileName;
  pnMovie->show();
  StopOtherEngine();
  if (FInternal) {
    ImageEnView1->show();
    VolumeBar->SetMax(65535);
    VolumeBar->SetValue(VolumeBar->Max() * FVolume);
    SetWaveOutVolume(FVolume >= 1 ? kFullVolume : quint32(std::lround(FVolume * 65535)) * 0x10001u);
    if (FInternalVideo->State() == vsRunning) {
      FInternalVideo->Stop();
      FInternalVideo->Disconnect();
    }
    if (!FInternalVideo->Connect(fileName)) {
      // The bar stays shown, as for any file the engine refuses.
      ReportUnopenedVideo(fileName);
      return;
    }
    FInternalVideo->SetPosition(0);
    SetPositionTrackQuietly(float(FInternalVideo->Duration()), 0);
    FInternalVideo->Run();
  } else {
    VideoWindow1->show();
    VolumeBar->SetMax(1);
    VolumeBar->SetValue(VolumeBar->Max() * FVolume);
    FExternalVideo->Disconnect();
    imgView->SetTag(0);
    if (!FExternalVideo->Connect(fileName)) {
      ReportUnopenedVideo(fileName);
      return;
    }
    FExternalVideo->SetVolume(FMuted ? 0 : FVolume);
    FExternalVideo->Run();
    Timer1->start();
  }
}

void TFrmView::StopMovie(bool disconnect) {
  Timer1->stop();
  if (disconnect) FFirstFrameRequest = 0;  // whatever comes next is shown instead
  if (disconnect) {
    FExternalVideo->Disconnect();
  } else if (FExternalVideo->Connected()) {
    // Rewound and held, so Play starts it again from the beginning.
    FExternalVideo->SetPosition(0);
    FExternalVideo->Stop();
    ShowFirstFrame();
  }
  if (FInternalVideo->State() == vsRunning) {
    if (disconnect) {
      FInternalVideo->Stop();
      FInternalVideo->Disconnect();
    } else {
      FInternalVideo->SetPosition(0);
      FInternalVideo->Stop();
      ShowFirstFrame();
    }
  }
}

bool TFrmView::SetWaveOutVolume(quint32 level) {
  // The engine's own volume stands for the wave output; the louder channel sets it.
  const quint32 left = level & 0xFFFFu, right = level >> 16;
  FInternalVideo->SetVolume(FMuted ? 0.0 : double(std::max(left, right)) / 65535.0);
  return FInternalVideo->HasAudioOutput();
}

void TFrmView::btnPlayClick(QObject*) {
  if (FInternal)
    FInternalVideo->Run();
  else if (FExternalVideo->Connected()) {
    FExternalVideo->Run();
    Timer1->start();
  }
}

void TFrmView::btnPauseClick(QObject*) {
  if (FInternal)
    FInternalVideo->Pause();
  else
    FExternalVideo->Pause();
}

void TFrmView::btnStopClick(QObject*) { StopMovie(false); }

void TFrmView::ImageEnView1DShowEvent(QObject*) {
  // The engine reports only the end of the stream.
  if (FInternalVideo->Connected()) btnStopClick(btnStop);
}

void TFrmView::SetPositionTrackQuietly(float max, float value) {
  PositionTrack->OnChange = nullptr;
  PositionTrack->SetMin(0);
  PositionTrack->SetMax(max);
  PositionTrack->SetValue(value);
  PositionTrack->OnChange = FPositionTrackBinding;
}

void TFrmView::ImageEnView1DShowNewFrame(QObject*) {
  if (FUserChange) return;
  PositionTrack->OnChange = nullptr;
  struct TReattach {
    TFrmView* View;
    ~TReattach() { View->PositionTrack->OnChange = View->FPositionTrackBinding; }
  } reattach{this};
  const TvxVideoSample sample = FInternalVideo->TakeSample();
  if (sample.IsNull()) return;
  {
    QMutexLocker lock(&imgView->BitmapMutex());
    TvxBitmap& bitmap = imgView->Bitmap();
    bitmap.SetSize(sample.Width(), sample.Height());
    sample.CopyTo(TvxPixelRows{reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                               qsizetype(bitmap.Width()) * 4});
  }
  imgView->Repaint();
  PositionTrack->SetValue(float(FInternalVideo->Position()));
  ShowInSmallView(ImageEnView1, imgView->Bitmap());
}

void TFrmView::SampleGrabber1Buffer(QObject*, const TvxVideoSample& sample) {
  // Runs on the UI thread, so the scene is never drawing the bitmap now; the
  // check stays for a scene that draws elsewhere.
  if (dxScene1->Drawing()) return;
  {
    QMutexLocker lock(&imgView->BitmapMutex());
    TvxBitmap& bitmap = imgView->Bitmap();
    if (imgView->Tag() == 0) {
      bitmap.SetSize(sample.Width(), sample.Height());
      imgView->SetTag(1);
    }
    // Rows arrive top first; only what both sizes hold is copied, opaque.
    sample.CopyTo(TvxPixelRows{reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                               qsizetype(bitmap.Width()) * 4});
  }
  imgView->Repaint();
  ShowInSmallView(VideoWindow1, imgView->Bitmap());
}

void TFrmView::ShowInSmallView(QWidget* view, const TvxBitmap& bitmap) {
  if (!view->isVisible() || bitmap.IsEmpty()) return;
  auto* screen = view->findChild<QLabel*>();
  if (!screen) return;
  screen->setPixmap(QPixmap::fromImage(
      bitmap.ConstImage().scaled(view->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void TFrmView::PositionTrackChange(QObject*) {
  if (FInternal) {
    FUserChange = true;
    FInternalVideo->Pause();
    FInternalVideo->SetPosition(qint64(std::nearbyint(PositionTrack->Value())));
    FInternalVideo->Run();
    FUserChange = false;
  } else if (FExternalVideo->Connected()) {
    // The slider counts milliseconds of the duration (Timer1 keeps its range).
    const qint64 d = FExternalVideo->Duration();
    const qint64 value = qint64(std::trunc(PositionTrack->Value()));
    const qint64 max = qint64(std::trunc(PositionTrack->Max()));
    if (d > 0 && max != 0) FExternalVideo->SetPosition(d * value / max);
  }
}

void TFrmView::VolumeBarChange(QObject*) {
  if (!FInternal) {
    const double graphVolume = std::nearbyint(double(VolumeBar->Value()) * 10000.0);
    FExternalVideo->SetVolume(FMuted ? 0.0 : graphVolume / 10000.0);
  } else {
    const quint32 level = quint32(std::trunc(std::clamp(VolumeBar->Value(), 0.0f, 65535.0f)));
    SetWaveOutVolume(level + level * 65536u);
  }
}

void TFrmView::Timer1Timer(QObject*) {
  // Keeps the slider on the external video's position while the user is not dragging it.
  if (!FExternalVideo->Connected()) return;
  if (PositionTrack->underMouse() && (QApplication::mouseButtons() & Qt::LeftButton)) return;
  const qint64 d = FExternalVideo->Duration();
  if (d <= 0) return;
  SetPositionTrackQuietly(float(d), float(FExternalVideo->Position()));
}
