// The main window: the 3D scene with its camera rig and floating picture
// layer, the HUD layers and their controls, the menus, the timers, the effect
// gallery with pointer and automatic control, and the view settings.
#pragma once

#include <QMainWindow>
#include <QPointF>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/vx_media_scan.h"
#include "platform/media/vx_thumbnailer.h"
#include "platform/media/vx_video_external.h"
#include "platform/media/vx_video_internal.h"
#include "platform/scene/dx_scene.h"
#include "platform/scene/vx_hud.h"
#include "viewer/view_gallery.h"
#include "platform/scene/vx_thumb_strip.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class TvxImageFXEffect;
class TLookPanel;

class TFrmView : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFrmView(QWidget* owner = nullptr);
  ~TFrmView() override;

  // --- Components, named as the window description names them -------------
  TdxScene* dxScene1 = nullptr;
  TdxVisualObject* Root1 = nullptr;
  TdxDummy* Dummy1 = nullptr;
  TdxDummy* Dummy2 = nullptr;
  TdxCamera* Camera1 = nullptr;
  TdxObjectLayer* FrameLayer = nullptr;
  TvxLayout* Root3 = nullptr;
  TvxImage* imgView = nullptr;

  TdxGUIObjectLayer* pnTop = nullptr;
  TvxLayout* Root2 = nullptr;
  TvxCompoundTrackBar* CompoundTrackBar1 = nullptr;
  TvxHudCheckBox* cbxMouse = nullptr;
  TvxHudLabel* lbEffects = nullptr;
  TvxHudComboBox* cbxEffects = nullptr;

  TdxGUIObjectLayer* pnMovie = nullptr;
  TvxLayout* Root4 = nullptr;
  TvxHudTrackBar* VolumeBar = nullptr;
  TvxHudTrackBar* PositionTrack = nullptr;
  TvxHudCircleButton* btnPlay = nullptr;
  TvxHudCircleButton* btnPause = nullptr;
  TvxHudCircleButton* btnStop = nullptr;

  TdxGUIObjectLayer* pnThumbs = nullptr;
  TvxLayout* Root5 = nullptr;
  TvxHudHorzImageListBox* imgThumbs = nullptr;

  TdxGUIObjectLayer* pnLeft = nullptr;
  TvxLayout* Root6 = nullptr;
  TvxHudTrackBar* tbRotateY = nullptr;
  TvxHudTrackBar* tbRotateZ = nullptr;
  TvxHudTrackBar* tbRotateX = nullptr;

  TdxGUIObjectLayer* pnRigth = nullptr;
  TvxLayout* Root7 = nullptr;
  TvxHudTrackBar* tbPositionZ = nullptr;
  TvxHudTrackBar* tbPositionY = nullptr;
  TvxHudTrackBar* tbPositionX = nullptr;

  TdxGUIObjectLayer* GUIObjectLayer1 = nullptr;
  TvxLayout* Root8 = nullptr;
  TvxHudTrackBar* tbScaleX = nullptr;
  TvxHudTrackBar* tbScaleY = nullptr;
  TvxHudTrackBar* tbScaleZ = nullptr;
  TvxHudComboColorBox* HudComboColorBox1 = nullptr;
  TvxHudComboColorBox* HudComboColorBox2 = nullptr;

  QWidget* VideoWindow1 = nullptr;
  QWidget* ImageEnView1 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* tmrEffects = nullptr;

  QMenuBar* mnMenu = nullptr;
  QMenu* A1 = nullptr;
  QAction* mnFiles = nullptr;
  QAction* mnFolder = nullptr;
  QAction* N1 = nullptr;
  QAction* mnMovies = nullptr;
  QMenu* C1 = nullptr;
  QMenu* Q1 = nullptr;
  QAction* mnQuality = nullptr;
  QAction* HighQuality1 = nullptr;
  QAction* SuperHighQuality1 = nullptr;
  QMenu* I1 = nullptr;
  QMenu* M1 = nullptr;
  QAction* mnImageMode = nullptr;
  QAction* N21 = nullptr;
  QAction* N31 = nullptr;
  QAction* N41 = nullptr;
  QMenu* V1 = nullptr;
  QAction* mnMovie = nullptr;
  QAction* E1 = nullptr;
  QAction* mnQuit = nullptr;  // "Sair", Ctrl+Q
  QMenu* S1 = nullptr;
  QAction* mnSobre = nullptr;
  // "Exibir": moving through the strip, playback, full screen, pose.
  QMenu* mnView = nullptr;
  QAction* mnNext = nullptr;
  QAction* mnPrevious = nullptr;
  QAction* mnFirst = nullptr;
  QAction* mnLast = nullptr;
  QAction* mnPlayPause = nullptr;
  QAction* mnFullScreen = nullptr;
  QAction* mnLeaveFullScreen = nullptr;  // Esc, only while full screen
  QAction* mnRemove = nullptr;
  QAction* mnResetPose = nullptr;
  // The playback bar's clock ("0:12 / 1:05") and mute toggle.
  TvxHudLabel* lbTime = nullptr;
  TvxHudCheckBox* cbxMute = nullptr;
  QLabel* TitleItem0 = nullptr;  // "Pixomir 3D", left corner of the menu bar
  QLabel* TitleItem1 = nullptr;  // developer credit, right corner

  // The effect component of that name ("SmoothMagnifyEffect1"); nullptr if none.
  TvxImageFXEffect* Effect(const std::string& name) const;
  // Last pointer position seen on the scene root (the scene's centre before any).
  QPointF LastPointer() const;
  // The centre the pointer gives the effects: the pixel of the picture area
  // under it, found by casting its ray onto the layer. Off the layer it stays.
  TfxPoint PointerCentreAt(float x, float y);
  TfxPoint LastCentre() const { return FLastCentre; }
  bool Pressed() const { return FPressed; }
  bool Activated() const { return FActivate; }
  // The file of the picture shown (a resource name for the built-in one);
  // empty while a video shows.
  QString ShownFile() const { return FShownFile; }
  // The video last played; it is the one shown while ShownFile() is empty.
  QString PlayingFile() const { return FPlaying; }
  // The parameter panel and the look's save and copy.
  TLookPanel* LookPanel() const { return FLook.get(); }
  // The live gallery row's random draw with the given centre.
  void DrawGalleryValues(TfxPoint centre);
  bool InternalEngine() const { return FInternal; }

  // --- Handlers -----------------------------------------------------------
  void FormCreate(QObject* sender);
  void SceneDoubleClick();
  void FormActivate(QObject* sender);
  void FormCloseQuery(QObject* sender, bool& canClose);
  void FormDestroy(QObject* sender);

  void cbxEffectsChange(QObject* sender);
  void Root1MouseDown(QObject* sender, TvxMouseButton button, TvxShiftState shift, float x,
                      float y, const TdxVector& rayPos, const TdxVector& rayDir);
  void Root1MouseMove(QObject* sender, TvxShiftState shift, float x, float y,
                      const TdxVector& rayPos, const TdxVector& rayDir);
  void Root1MouseUp(QObject* sender, TvxMouseButton button, TvxShiftState shift, float x,
                    float y, const TdxVector& rayPos, const TdxVector& rayDir);
  void Root1MouseWheel(QObject* sender, TvxShiftState shift, int wheelDelta,
                       const QPointF& mousePos, bool& handled);
  void cbxMouseChange(QObject* sender);
  void tmrEffectsTimer(QObject* sender);
  void CompoundTrackBar1Change(QObject* sender);
  void HudComboColorBox1Change(QObject* sender);
  void HudComboColorBox2Change(QObject* sender);

  void mnQualityClick(QObject* sender);
  void mnImageModeClick(QObject* sender);
  void tbRotateXChange(QObject* sender);
  void tbRotateYChange(QObject* sender);
  void tbRotateZChange(QObject* sender);
  void tbScaleXChange(QObject* sender);
  void tbScaleYChange(QObject* sender);
  void tbScaleZChange(QObject* sender);
  void tbPositionXChange(QObject* sender);
  void tbPositionYChange(QObject* sender);
  void tbPositionZChange(QObject* sender);
  void mnSobreClick(QObject* sender);

  // The about box's two lines.
  static QString AboutText();

  // --- Media library and video playback --------------------------------------
  void mnFilesClick(QObject* sender);
  void mnFolderClick(QObject* sender);
  void mnMoviesClick(QObject* sender);
  void Root1DragOver(QObject* sender, const TvxDragObject& data, const QPointF& point, bool& accept);
  void Root1DragDrop(QObject* sender, const TvxDragObject& data, const QPointF& point);
  void imgThumbsChange(QObject* sender);
  void mnMovieClick(QObject* sender);
  void btnPlayClick(QObject* sender);
  void btnPauseClick(QObject* sender);
  void btnStopClick(QObject* sender);
  void PositionTrackChange(QObject* sender);
  void VolumeBarChange(QObject* sender);
  // The internal engine's frame and event reports (UI thread).
  void ImageEnView1DShowNewFrame(QObject* sender);
  void ImageEnView1DShowEvent(QObject* sender);
  // A frame of the external engine, handed over to the UI thread.
  void SampleGrabber1Buffer(QObject* sender, const TvxVideoSample& sample);
  void Timer1Timer(QObject* sender);

  // The strip's adding operations. Files and folders are looked at off the
  // UI thread: their items arrive shortly after (ScanningMedia() meanwhile).
  // Added to an empty library, the strip shows and the first new item is
  // shown; a file already in the strip is selected instead of added again.
  void AddFile(const QString& fileName);
  void AddFolder(const QString& folder);
  void AddBitmap(const QString& fileName, const QImage& bitmap);
  // Files and folders named on the command line: added, the first shown.
  // Returns a message for each name that could not be opened (missing, or not
  // a regular file or folder), in Portuguese, naming the name and the cause.
  QStringList OpenPaths(const QStringList& paths);
  bool ScanningMedia() const { return !FScans.empty(); }

  // The engines behind "Interno" and "Externo".
  TvxInternalVideoEngine& InternalVideo() { return *FInternalVideo; }
  TvxExternalVideoEngine& ExternalVideo() { return *FExternalVideo; }
  TvxThumbnailer& Thumbnailer() { return *FThumbnailer; }
  // True while a picture chosen for display is still being decoded.
  bool ShowingImage() const { return FShowRequest != 0; }

  // --- Desktop-viewer use ----------------------------------------------------
  // Selects the item Delta places away (clamped to the strip).
  void StepItem(int delta);
  void SelectItem(int index);
  // Takes the selected item out of the strip (the file stays) and shows its neighbour.
  void RemoveSelectedItem();
  void ToggleFullScreen();
  void PlayPause();
  // Camera rig and layer back to their start, sliders with them.
  void ResetPose();
  // "foto.jpg — 3/42 — Pixomir 3D", or the name alone with nothing picked.
  QString TitleText() const;
  static QString ClockText(qint64 positionMs, qint64 durationMs);
  // Reads the remembered settings and from then on keeps them up to date
  // (main does this; a window made without it leaves them alone). True when
  // the window's place and size were remembered.
  bool RestoreSettings();
  bool Muted() const { return FMuted; }
  void SetMuted(bool on);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class TEffectBindings;

  void BuildScene();
  void BuildTopBar();
  void BuildMovieBar();
  void BuildThumbs();
  void BuildSideBars();
  void BuildBottomBar();
  void BuildEffects();
  void BuildOutsideScene();
  void BuildMenus();
  void BindEvents();
  void LoadDefaultPicture();
  TdxGUIObjectLayer* MakeHudLayer(const char* name, const char* rootName, TvxAlign align,
                                  float width, float height, int dockOrder, TvxLayout*& root);
  void SetLayerTransform(QObject* slider);

  void BuildMedia();
  void BindMediaEvents();
  void AddMovie(const QString& fileName);
  void ShowImage(const QString& fileName);
  void PlayMovie(const QString& fileName);
  void StopMovie(bool disconnect);
  bool SetWaveOutVolume(quint32 level);
  void ThumbnailReady(quint64 id, const QImage& picture);
  struct TScanRequest {
    bool ShowFirst = false;    // show the first item found even in a full library
    bool ResumeVideo = false;  // the video held for a drop plays on at the end
    bool Reported = false;     // the item to show has been chosen
  };
  void AddPaths(const QStringList& paths, TScanRequest request);
  void MediaFound(quint64 id, const TvxMediaScanPart& part, bool last);
  void RequestVisibleThumbnails();
  bool ItemIsVideo(int index) const;
  void ShowInSmallView(QWidget* view, const TvxBitmap& bitmap);
  void SetPositionTrackQuietly(float max, float value);
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool MediaEventFilter(QObject* watched, QEvent* event);

  void BuildUse();
  void BuildViewMenu();
  void BuildClockAndMute();
  void SetTooltips();
  void FitSideSliders(TvxLayout* column);
  void UpdateTitle();
  void UpdateClock();
  void StopOtherEngine();
  void ShowFirstFrame();
  void ShowStill(const QImage& picture);
  void ShowUnreadable(const QString& fileName);
  QString DialogFolder(const char* dialog) const;
  void RememberDialogFolder(const char* dialog, const QString& folder);
  void Remember(const QString& key, const QVariant& value);
  void SaveWindowState();

  // Which video engine is active (true: internal).
  bool FInternal = false;
  // True from the first activation on.
  bool FActivate = false;
  // True while a user's seek on the internal engine runs.
  bool FUserChange = false;
  // Pointer position of the last press or drag step (Z always 0).
  TdxVector FDown;
  bool FPressed = false;
  std::optional<QPointF> FLastPointer;
  TfxPoint FLastCentre{265, 145};  // the picture area's middle until the pointer first meets it

  TRandom FRandom;
  std::unique_ptr<TEffectBindings> FEffects;
  TdxMouseMoveEvent FMouseMoveBinding;
  QActionGroup* FQualityGroup = nullptr;
  QActionGroup* FImageModeGroup = nullptr;

  std::unique_ptr<TvxInternalVideoEngine> FInternalVideo;
  std::unique_ptr<TvxExternalVideoEngine> FExternalVideo;
  std::unique_ptr<TvxThumbnailer> FThumbnailer;
  std::unique_ptr<TvxMediaScanner> FScanner;
  std::map<quint64, TScanRequest> FScans;     // scans under way
  std::map<quint64, QString> FThumbRequests;  // thumbnail request -> file
  quint64 FShowRequest = 0;               // the picture ShowImage waits for
  QStringList FDroppedFiles;              // the last drop's names, bytes kept
  TvxNotifyEvent FPositionTrackBinding;   // PositionTrack's change handler, detached at times
  QString FPlaying;                       // the video last played
  quint64 FFirstFrameRequest = 0;         // the first frame shown after a stop
  double FVolume = 1.0;                   // 0..1, what a video starts at
  bool FMuted = false;
  bool FRemember = false;                 // settings are read and kept
  QTimer* FClock = nullptr;               // refreshes lbTime while a video is shown
  bool FTitlePosted = false;
  QString FShownFile;
  std::unique_ptr<TLookPanel> FLook;
};
