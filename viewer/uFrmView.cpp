/*
 * Builds and drives the viewer's main window. It holds a 3D scene with the picture on a frame
 * layer, HUD layers of sliders, playback buttons and thumbnails around it, the menus, and the
 * effect components created on the picture view. The constructor runs its Build steps in a fixed
 * order because later steps use what earlier ones create. BindEvents then routes the HUD, mouse
 * and menu events it binds through Guarded, so an exception becomes an error box. Gallery choices
 * reach the components through TEffectBindings, a name-to-component map. Pointer motion, or in
 * automatic mode a two-second timer, reapplies the chosen entry at the pointer's spot on the
 * picture.
 */
#include "viewer/uFrmView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaProperty>
#include <QMimeData>
#include <QPainterPath>
#include <QTimer>
#include <stdexcept>

#include "platform/scene/dx_stage.h"
#include "platform/scene/vx_animation.h"
#include "platform/scene/vx_registry.h"
#include "scene_bindings/dx_vgimagefx.h"
#include "viewer/view_settings.h"

// Quality and wrap-mode choices are cast directly between the view-settings enums and the scene's
// enums, so their numbering must agree; these checks stop the build if it drifts.
static_assert(int(dxLowQuality) == vqLow && int(dxHighQuality) == vqHigh &&
              int(dxSuperHighQuality) == vqSuperHigh);
static_assert(int(vgImageOriginal) == vwOriginal && int(vgImageFit) == vwFit &&
              int(vgImageStretch) == vwStretch && int(vgImageTile) == vwTile);

namespace {

// An error that reaches a handler is shown in the standard error box; the
// application goes on.
template <class F>
void Guarded(F&& f) {
  // Only std::exception and types derived from it are caught. The message is shown and the handler
  // returns as if it had finished.
  try {
    f();
  } catch (const std::exception& e) {
    vxReportError(QString::fromUtf8(e.what()));
  }
}

// The captions are laid out for a narrow face; a condensed one keeps them
// inside their boxes where the narrow face is missing.
QFont HudFont(int pixels) {
  QFont f = vxHud::Font(pixels, true);
  f.setStretch(QFont::Condensed);
  return f;
}

TvxPoint ToVx(TfxPoint p) { return vxPoint(p.X, p.Y); }

}  // namespace

// ---------------------------------------------------------------------------
// The move rows' view of the 57 effect components. Floats go through the
// components' Q_PROPERTYs; points and the target bitmap by their value names.

class TFrmView::TEffectBindings : public TEffectHost {
 public:
  explicit TEffectBindings(TFrmView& view) : FView(view) {}

  // Keyed by component name. BuildEffects fills it, and only with components whose class could be
  // created.
  std::map<std::string, TvxImageFXEffect*> Components;

  // Any call naming a component absent from Components does nothing; GetFloat then answers 0.
  void SetEnabled(const std::string& component, bool enabled) override {
    if (TvxImageFXEffect* e = Find(component)) e->SetEnabled(enabled);
  }
  float GetFloat(const std::string& component, const std::string& property) override {
    TvxImageFXEffect* e = Find(component);
    return e ? e->property(property.c_str()).toFloat() : 0.0f;
  }
  void SetFloat(const std::string& component, const std::string& property,
                float value) override {
    TvxImageFXEffect* e = Find(component);
    // setProperty would quietly add a dynamic property for an unknown name.
    if (e && e->metaObject()->indexOfProperty(property.c_str()) >= 0)
      e->setProperty(property.c_str(), value);
  }
  void SetPoint(const std::string& component, const std::string& property,
                TfxPoint value) override {
    if (TvxImageFXEffect* e = Find(component)) e->SetPointByName(property, ToVx(value));
  }
  void SetTargetToPicture(const std::string& component) override {
    // The component's Target is given the address of the picture view's own bitmap.
    if (TvxImageFXEffect* e = Find(component))
      e->SetBitmapByName("Target", &FView.imgView->Bitmap());
  }
  void AnimateFloat(const std::string& component, const std::string& property, float to,
                    double seconds, double delaySeconds) override {
    // Forwards to the global AnimateFloat, with the durations narrowed to float.
    if (TvxImageFXEffect* e = Find(component))
      ::AnimateFloat(e, property.c_str(), to, float(seconds), float(delaySeconds));
  }

 private:
  TvxImageFXEffect* Find(const std::string& name) const {
    const auto it = Components.find(name);
    return it == Components.end() ? nullptr : it->second;
  }

  TFrmView& FView;
};

// ---------------------------------------------------------------------------
// Construction

TFrmView::TFrmView(QWidget* owner) : QMainWindow(owner) {
  setObjectName("FrmView");
  setWindowTitle("Pixomir 3D");
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  // BuildScene makes imgView and the layers the rest attach to. BuildSideBars must run before
  // BuildBottomBar, which looks the sliders up by name. The widgets and menu actions must exist
  // before BindEvents connects them.
  BuildScene();
  BuildTopBar();
  BuildMovieBar();
  BuildThumbs();
  BuildSideBars();
  BuildBottomBar();
  BuildEffects();
  LoadDefaultPicture();
  BuildOutsideScene();
  BuildMenus();
  BindEvents();
  BuildMedia();
  BindMediaEvents();
  BuildUse();
  dxScene1->RealignHud();

  // Client area at design size; main() opens the window maximised.
  dxScene1->resize(1366, 686);
  // The menu bar's height is added so that the scene itself keeps the design size.
  resize(1366, 686 + mnMenu->sizeHint().height());
  dxScene1->setFocus();

  // FActivate becomes true when FormActivate runs on activation.
  FActivate = false;
  FInternal = true;
  FormCreate(this);
}

TFrmView::~TFrmView() {
  FormDestroy(this);
  // No frame may reach the layer while the window goes.
  FExternalVideo->Disconnect();
  FInternalVideo->Disconnect();
  // The scene's painting may still reach the components' filters while
  // children go; stop the automatic mode first.
  tmrEffects->stop();
}

TdxGUIObjectLayer* TFrmView::MakeHudLayer(const char* name, const char* rootName, TvxAlign align,
                                          float width, float height, int dockOrder,
                                          TvxLayout*& root) {
  // The layer is made on the scene. Its root comes back through the reference, so each Build step
  // fills its own RootN member.
  auto* layer = new TdxGUIObjectLayer(dxScene1, align, width, height);
  layer->setObjectName(name);
  layer->SetDockOrder(dockOrder);
  root = layer->Root();
  root->setObjectName(rootName);
  root->SetSize(width, height);
  return layer;
}

void TFrmView::BuildScene() {
  dxScene1 = new TdxScene(this);
  dxScene1->setObjectName("dxScene1");
  setCentralWidget(dxScene1);
  // Low quality and Fit mode match the menu items that BuildMenus ticks at start.
  dxScene1->SetQuality(dxLowQuality);
  dxScene1->SetFill(0xFF1F07B5);
  dxScene1->SetAmbient(0xFF202020);

  // BuildStage makes the camera rig and the picture layer. The object names set below let them be
  // found by name.
  const TdxStage stage = BuildStage(dxScene1);
  Root1 = stage.Root1;
  Dummy1 = stage.Dummy1;
  Dummy2 = stage.Dummy2;
  Camera1 = stage.Camera1;
  FrameLayer = stage.FrameLayer;
  Root3 = stage.Root3;
  imgView = stage.imgView;
  Root1->setObjectName("Root1");
  Dummy1->setObjectName("Dummy1");
  Dummy2->setObjectName("Dummy2");
  Camera1->setObjectName("Camera1");
  FrameLayer->setObjectName("FrameLayer");
  Root3->setObjectName("Root3");
  imgView->setObjectName("imgView");

  FrameLayer->SetHitTest(false);
  FrameLayer->SetTwoSide(true);
  // White is also the start colour of HudComboColorBox1, which later replaces this modulation
  // colour.
  FrameLayer->SetModulationColor(0xFFFFFFFF);
  imgView->SetWrapMode(vgImageFit);
  imgView->SetOpacity(1);
}

void TFrmView::BuildTopBar() {
  // Bottom layers stack from the edge inwards: thumbnails, playback, sliders.
  pnTop = MakeHudLayer("pnTop", "Root2", vaTop, 1366, 25, 0, Root2);

  // The opacity slider runs 0..1 with two decimals and starts at 1, matching the opacity set on
  // imgView in BuildScene.
  CompoundTrackBar1 = new TvxCompoundTrackBar(Root2);
  CompoundTrackBar1->setObjectName("CompoundTrackBar1");
  CompoundTrackBar1->SetBounds(6, 2.5f, 288, 20);
  CompoundTrackBar1->SetPartSizes(100, 133, 15, 45);
  CompoundTrackBar1->SetText("Opacidade");
  CompoundTrackBar1->Label()->setFont(HudFont(16));
  CompoundTrackBar1->Label()->SetTextAlign(Qt::AlignRight | Qt::AlignVCenter);
  CompoundTrackBar1->Label()->SetPadding(0, 0, 5, 0);
  CompoundTrackBar1->ValueLabel()->setFont(HudFont(16));
  CompoundTrackBar1->ValueLabel()->SetTextAlign(Qt::AlignCenter);
  CompoundTrackBar1->ValueLabel()->SetPadding(5, 0, 0, 0);
  CompoundTrackBar1->TrackBar()->SetTracking(true);
  CompoundTrackBar1->SetDecimals(2);
  CompoundTrackBar1->SetRange(0, 1);
  CompoundTrackBar1->SetValue(1);

  cbxMouse = new TvxHudCheckBox(Root2);
  cbxMouse->setObjectName("cbxMouse");
  cbxMouse->SetBounds(404, 2.5f, 184, 19);
  cbxMouse->SetText("Efeitos Automático");
  cbxMouse->setFont(HudFont(16));

  lbEffects = new TvxHudLabel(Root2);
  lbEffects->setObjectName("lbEffects");
  lbEffects->SetBounds(629, 4.5f, 152, 15);
  lbEffects->SetText("Galeria de Efeitos");
  lbEffects->setFont(HudFont(16));
  lbEffects->SetTextAlign(Qt::AlignCenter);

  cbxEffects = new TvxHudComboBox(Root2);
  cbxEffects->setObjectName("cbxEffects");
  cbxEffects->SetBounds(783, 2.5f, 205, 20);
  cbxEffects->setFont(HudFont(16));
  QStringList captions;
  for (int i = 0; i < kGalleryCount; ++i) captions << QString::fromUtf8(GalleryEntry(i)->Caption);
  cbxEffects->SetItems(captions);
  cbxEffects->SetItemSize(183, 19);
  // Shown at start with no component enabled: the change binding comes later.
  cbxEffects->SetItemIndex(kGalleryStartIndex);
}

void TFrmView::BuildMovieBar() {
  pnMovie = MakeHudLayer("pnMovie", "Root4", vaBottom, 1366, 45, 1, Root4);
  pnMovie->hide();

  VolumeBar = new TvxHudTrackBar(Root4);
  VolumeBar->setObjectName("VolumeBar");
  VolumeBar->SetBounds(663, 16, 200, 15);
  VolumeBar->SetRange(0, 1);
  VolumeBar->SetValue(0);

  PositionTrack = new TvxHudTrackBar(Root4);
  PositionTrack->setObjectName("PositionTrack");
  PositionTrack->SetBounds(138, 10, 520, 27);
  PositionTrack->SetRange(0, 1);
  PositionTrack->SetValue(0);

  QPainterPath triangle;
  triangle.moveTo(0, 0);
  triangle.lineTo(41, 18.5);
  triangle.lineTo(0, 37);
  triangle.closeSubpath();
  QPainterPath bars;
  bars.addRect(0, 0, 12, 30);
  bars.addRect(21, 0, 12, 30);
  QPainterPath square;
  square.addRect(0, 0, 22, 29);

  // Button is a reference to the member pointer, so the assignment in the loop fills btnPlay,
  // btnPause and btnStop.
  struct TButton {
    TvxHudCircleButton*& Button;
    const char* Name;
    const char* Glyph;
    float Width;
    const QPainterPath& Path;
    TvxColor Fill;
    QRectF Box;
  };
  const TButton buttons[] = {
      {btnPlay, "btnPlay", "Path1", 50, triangle, 0xFF45F105, {8, 4, 41, 37}},
      {btnPause, "btnPause", "Path2", 42, bars, 0xFFF4DD24, {4, 7, 33, 30}},
      {btnStop, "btnStop", "Path3", 38, square, 0xFFF31111, {8, 8, 22, 29}},
  };
  for (const TButton& b : buttons) {
    b.Button = new TvxHudCircleButton(Root4);
    b.Button->setObjectName(b.Name);
    b.Button->SetSize(b.Width, 45);
    // Left-aligned in table order, so play, pause and stop sit from the bar's left edge once Root4
    // realigns.
    b.Button->SetAlign(vaLeft);
    TvxPath* glyph = b.Button->SetGlyph(b.Path, b.Fill, b.Box);
    glyph->setObjectName(b.Glyph);
  }
  Root4->Realign();
}

void TFrmView::BuildThumbs() {
  pnThumbs = MakeHudLayer("pnThumbs", "Root5", vaBottom, 1366, 130, 0, Root5);
  pnThumbs->hide();
  imgThumbs = new TvxHudHorzImageListBox(Root5);
  imgThumbs->setObjectName("imgThumbs");
  imgThumbs->SetSize(1366, 130);
  imgThumbs->SetAlign(vaClient);
  imgThumbs->SetItemWidth(110);
  imgThumbs->SetHoverTracking(true);
  Root5->Realign();
}

void TFrmView::BuildSideBars() {
  pnLeft = MakeHudLayer("pnLeft", "Root6", vaLeft, 20, 466, 0, Root6);
  pnRigth = MakeHudLayer("pnRigth", "Root7", vaRight, 20, 466, 0, Root7);

  struct TSlider {
    TvxHudTrackBar*& Slider;
    TvxLayout* Parent;
    float X, Y, Angle;
  };
  // Rotation sliders go in the left bar and position sliders in the right, turned 90 degrees in
  // opposite directions. names runs parallel to this table, entry for entry.
  const TSlider sliders[] = {
      {tbRotateY, Root6, -39.314f, 403.158f, -90}, {tbRotateZ, Root6, -39.314f, 298.188f, -90},
      {tbRotateX, Root6, -39.314f, 190.562f, -90}, {tbPositionZ, Root7, -39.590f, 397.264f, 90},
      {tbPositionY, Root7, -39.590f, 291.125f, 90}, {tbPositionX, Root7, -39.590f, 180.780f, 90},
  };
  const char* names[] = {"tbRotateY",   "tbRotateZ",   "tbRotateX",
                         "tbPositionZ", "tbPositionY", "tbPositionX"};
  for (size_t i = 0; i < std::size(sliders); ++i) {
    const TSlider& s = sliders[i];
    s.Slider = new TvxHudTrackBar(s.Parent);
    s.Slider->setObjectName(names[i]);
    s.Slider->SetBounds(s.X, s.Y, 100, 15);
    s.Slider->SetRotationAngle(s.Angle);
  }
}

void TFrmView::BuildBottomBar() {
  GUIObjectLayer1 = MakeHudLayer("GUIObjectLayer1", "Root8", vaBottom, 1366, 20, 2, Root8);
  const float xs[] = {410, 530, 642};
  // Holds the members' addresses so that the loop can assign tbScaleX, tbScaleY and tbScaleZ.
  TvxHudTrackBar** scales[] = {&tbScaleX, &tbScaleY, &tbScaleZ};
  const char* names[] = {"tbScaleX", "tbScaleY", "tbScaleZ"};
  for (int i = 0; i < 3; ++i) {
    *scales[i] = new TvxHudTrackBar(Root8);
    (*scales[i])->setObjectName(names[i]);
    (*scales[i])->SetBounds(xs[i], 2, 100, 15);
  }
  HudComboColorBox1 = new TvxHudComboColorBox(Root8);
  HudComboColorBox1->setObjectName("HudComboColorBox1");
  HudComboColorBox1->SetSize(60, 20);
  HudComboColorBox1->SetAlign(vaLeft);
  HudComboColorBox1->SetColor(0xFFFFFFFF);
  HudComboColorBox2 = new TvxHudComboColorBox(Root8);
  HudComboColorBox2->setObjectName("HudComboColorBox2");
  HudComboColorBox2->SetSize(60, 20);
  HudComboColorBox2->SetAlign(vaRight);
  HudComboColorBox2->SetColor(0xFFFFFFFF);
  Root8->Realign();

  // Ranges and start values of the nine layer sliders come from one table.
  for (int i = 0; i < kLayerSliderCount; ++i) {
    // findChild finds each slider by the object name set above, so every slider in the table must
    // already exist under that name.
    const TLayerSlider& s = LayerSliders()[i];
    auto* slider = findChild<TvxHudTrackBar*>(s.Name);
    slider->SetTracking(true);
    slider->SetRange(s.Min, s.Max);
    slider->SetValue(s.Start);
  }
}

void TFrmView::BuildEffects() {
  FEffects = std::make_unique<TEffectBindings>(*this);
  for (const TEffectComponentRec& rec : EffectComponents()) {
    // Each component is created as a child of imgView; a class that cannot be created is skipped.
    auto* effect = qobject_cast<TvxImageFXEffect*>(CreateVisualObject(rec.ClassName, imgView));
    if (!effect) continue;  // class not registered: no component
    effect->setObjectName(rec.Name);
    for (const TStoredValue& v : rec.Stored) {
      const int index = effect->metaObject()->indexOfProperty(v.Property);
      if (index < 0) continue;
      // A property declared unsigned gets an unsigned value and every other property a float;
      // stored names the class lacks are skipped.
      if (effect->metaObject()->property(index).metaType().id() == QMetaType::UInt)
        effect->setProperty(v.Property, uint(v.Value));
      else
        effect->setProperty(v.Property, float(v.Value));
    }
    // Every component starts disabled. Its map entry is what TEffectBindings::Find and Effect look
    // it up by.
    effect->SetEnabled(false);
    FEffects->Components[rec.Name] = effect;
  }
}

void TFrmView::LoadDefaultPicture() {
  imgView->Bitmap().LoadFromFile(":/viewer/default_picture.jpg");
  imgView->Repaint();
}

void TFrmView::BuildOutsideScene() {
  // The two video views sit over the scene's corner (below the top bar),
  // hidden until a video plays.
  for (QWidget** view : {&VideoWindow1, &ImageEnView1}) {
    *view = new QWidget(dxScene1);
    (*view)->setGeometry(24, 29, 250, 200);
    (*view)->setAutoFillBackground(true);
    QPalette pal = (*view)->palette();
    pal.setColor(QPalette::Window, Qt::black);
    (*view)->setPalette(pal);
    (*view)->hide();
  }
  VideoWindow1->setObjectName("VideoWindow1");
  ImageEnView1->setObjectName("ImageEnView1");

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Timer1 is set to one second. tmrEffects, at two seconds, drives tmrEffectsTimer once
  // cbxMouseChange starts it.
  Timer1->setInterval(1000);
  tmrEffects = new QTimer(this);
  tmrEffects->setObjectName("tmrEffects");
  tmrEffects->setInterval(2000);
}

void TFrmView::BuildMenus() {
  mnMenu = menuBar();
  mnMenu->setObjectName("mnMenu");

  // Each item's tag is kept in its data and read back by TagOf. Quality tags 0..2 and wrap tags
  // 0..3 follow the menu order.
  auto item = [this](QMenu* parent, QAction*& action, const char* name, const char* caption,
                     int tag) {
    action = parent->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setData(tag);
  };
  auto menu = [](QWidget* parent, QMenu*& m, const char* name, const char* caption) {
    m = new QMenu(QString::fromUtf8(caption), parent);
    m->setObjectName(name);
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
      bar->addMenu(m);
    else
      static_cast<QMenu*>(parent)->addMenu(m);
  };

  menu(mnMenu, A1, "A1", "Arquivo");
  item(A1, mnFiles, "mnFiles", "Adicionar Imagens", 0);
  item(A1, mnFolder, "mnFolder", "Adicionar Pasta de Imagens", 0);
  N1 = A1->addSeparator();
  N1->setObjectName("N1");
  item(A1, mnMovies, "mnMovies", "Adicionar Videos", 0);
  A1->addSeparator();
  item(A1, mnQuit, "mnQuit", "Sair", 0);
  mnFiles->setShortcut(QKeySequence::Open);
  mnQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  menu(mnMenu, C1, "C1", "Configurações");
  menu(C1, Q1, "Q1", "Qualidade");
  item(Q1, mnQuality, "mnQuality", "Low Quality", 0);
  item(Q1, HighQuality1, "HighQuality1", "High Quality", 1);
  item(Q1, SuperHighQuality1, "SuperHighQuality1", "Super High Quality", 2);
  menu(C1, I1, "I1", "Imagem");
  menu(I1, M1, "M1", "Modo");
  item(M1, mnImageMode, "mnImageMode", "Fit", 0);
  item(M1, N21, "N21", "Original", 1);
  item(M1, N31, "N31", "Stretch", 2);
  item(M1, N41, "N41", "Tile", 3);
  menu(C1, V1, "V1", "Video");
  item(V1, mnMovie, "mnMovie", "Interno", 0);
  item(V1, E1, "E1", "Externo", 1);

  menu(mnMenu, S1, "S1", "Ajuda");
  item(S1, mnSobre, "mnSobre", "Sobre", 0);

  // Radio groups tick the chosen item and untick the others.
  FQualityGroup = new QActionGroup(this);
  FQualityGroup->setObjectName("QualityGroup");
  for (QAction* a : {mnQuality, HighQuality1, SuperHighQuality1}) {
    a->setCheckable(true);
    FQualityGroup->addAction(a);
  }
  mnQuality->setChecked(true);
  FImageModeGroup = new QActionGroup(this);
  FImageModeGroup->setObjectName("ImageModeGroup");
  for (QAction* a : {mnImageMode, N21, N31, N41}) {
    a->setCheckable(true);
    FImageModeGroup->addAction(a);
  }
  mnImageMode->setChecked(true);
  // The tick shows the engine in use.
  auto* engines = new QActionGroup(this);
  engines->setObjectName("EngineGroup");
  for (QAction* a : {mnMovie, E1}) {
    a->setCheckable(true);
    engines->addAction(a);
  }
  mnMovie->setChecked(true);

  // The title bar's two items, in the menu bar's corners.
  TitleItem0 = new QLabel("Pixomir 3D", mnMenu);
  TitleItem0->setObjectName("TitleItem0");
  TitleItem0->setFont(HudFont(16));
  TitleItem0->setFixedSize(118, 26);
  TitleItem0->setAlignment(Qt::AlignCenter);
  mnMenu->setCornerWidget(TitleItem0, Qt::TopLeftCorner);
  TitleItem1 = new QLabel(QString::fromUtf8("por equipe Pixomir"), mnMenu);
  TitleItem1->setObjectName("TitleItem1");
  TitleItem1->setFont(HudFont(13));
  TitleItem1->setFixedSize(190, 22);
  TitleItem1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Clear of the window's edge.
  TitleItem1->setContentsMargins(0, 0, 10, 0);
  mnMenu->setCornerWidget(TitleItem1, Qt::TopRightCorner);
}

void TFrmView::BindEvents() {
  // Every mouse handler runs inside Guarded, so an exception shows an error box instead of
  // escaping into the event loop.
  Root1->OnMouseDown = [this](QObject* s, TvxMouseButton b, TvxShiftState sh, float x, float y,
                              const TdxVector& rp, const TdxVector& rd) {
    Guarded([&] { Root1MouseDown(s, b, sh, x, y, rp, rd); });
  };
  // Kept as a member so that cbxMouseChange can unbind it in automatic mode and bind it again
  // afterwards.
  FMouseMoveBinding = [this](QObject* s, TvxShiftState sh, float x, float y, const TdxVector& rp,
                             const TdxVector& rd) {
    Guarded([&] { Root1MouseMove(s, sh, x, y, rp, rd); });
  };
  Root1->OnMouseMove = FMouseMoveBinding;
  Root1->OnMouseUp = [this](QObject* s, TvxMouseButton b, TvxShiftState sh, float x, float y,
                            const TdxVector& rp, const TdxVector& rd) {
    Guarded([&] { Root1MouseUp(s, b, sh, x, y, rp, rd); });
  };
  Root1->OnMouseWheel = [this](QObject* s, TvxShiftState sh, int delta, const QPointF& pos,
                               bool& handled) {
    Guarded([&] { Root1MouseWheel(s, sh, delta, pos, handled); });
  };

  // bind and click wrap a member handler in Guarded. click passes the action itself as the sender
  // so TagOf can read its tag.
  auto bind = [this](TvxNotifyEvent& event, void (TFrmView::*handler)(QObject*)) {
    event = [this, handler](QObject* sender) { Guarded([&] { (this->*handler)(sender); }); };
  };
  bind(CompoundTrackBar1->OnChange, &TFrmView::CompoundTrackBar1Change);
  bind(cbxMouse->OnChange, &TFrmView::cbxMouseChange);
  bind(cbxEffects->OnChange, &TFrmView::cbxEffectsChange);
  bind(HudComboColorBox1->OnChange, &TFrmView::HudComboColorBox1Change);
  bind(HudComboColorBox2->OnChange, &TFrmView::HudComboColorBox2Change);
  bind(tbRotateX->OnChange, &TFrmView::tbRotateXChange);
  bind(tbRotateY->OnChange, &TFrmView::tbRotateYChange);
  bind(tbRotateZ->OnChange, &TFrmView::tbRotateZChange);
  bind(tbScaleX->OnChange, &TFrmView::tbScaleXChange);
  bind(tbScaleY->OnChange, &TFrmView::tbScaleYChange);
  bind(tbScaleZ->OnChange, &TFrmView::tbScaleZChange);
  bind(tbPositionX->OnChange, &TFrmView::tbPositionXChange);
  bind(tbPositionY->OnChange, &TFrmView::tbPositionYChange);
  bind(tbPositionZ->OnChange, &TFrmView::tbPositionZChange);

  connect(tmrEffects, &QTimer::timeout, this, [this] { Guarded([&] { tmrEffectsTimer(tmrEffects); }); });
  auto click = [this](QAction* action, void (TFrmView::*handler)(QObject*)) {
    connect(action, &QAction::triggered, this,
            [this, action, handler] { Guarded([&] { (this->*handler)(action); }); });
  };
  // The three quality items share one handler and the four mode items another; the tag tells the
  // items apart.
  for (QAction* a : {mnQuality, HighQuality1, SuperHighQuality1})
    click(a, &TFrmView::mnQualityClick);
  for (QAction* a : {mnImageMode, N21, N31, N41}) click(a, &TFrmView::mnImageModeClick);
  click(mnSobre, &TFrmView::mnSobreClick);
}

TvxImageFXEffect* TFrmView::Effect(const std::string& name) const {
  // Null for any name no component was created for.
  const auto it = FEffects->Components.find(name);
  return it == FEffects->Components.end() ? nullptr : it->second;
}

QPointF TFrmView::LastPointer() const {
  // Before any mouse event has been seen, the scene's centre is used: 683,343 for a 1366x686
  // scene.
  if (FLastPointer) return *FLastPointer;
  return QPointF(dxScene1->width() / 2.0, dxScene1->height() / 2.0);
}

// ---------------------------------------------------------------------------
// Window life

void TFrmView::FormCreate(QObject*) {
  // The scene takes the drops on itself; the window takes those on the rest.
  setAcceptDrops(true);
}

void TFrmView::FormActivate(QObject*) { FActivate = true; }

void TFrmView::FormCloseQuery(QObject*, bool& canClose) {
  // Stops the automatic effects timer and always allows the close.
  tmrEffects->stop();
  canClose = true;
}

void TFrmView::FormDestroy(QObject*) { setAcceptDrops(false); }

void TFrmView::changeEvent(QEvent* event) {
  // Only a change that leaves the window active calls FormActivate; every change is still passed
  // to the base class.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    Guarded([&] { FormActivate(this); });
  QMainWindow::changeEvent(event);
}

void TFrmView::closeEvent(QCloseEvent* event) {
  // Saved before the close query, so the state is written even if a close is refused.
  SaveWindowState();
  bool canClose = true;
  Guarded([&] { FormCloseQuery(this, canClose); });
  if (canClose)
    event->accept();
  else
    event->ignore();
}

// Drops outside the scene (menu bar, borders, the video views) are taken as a
// copy and add nothing.
void TFrmView::dragEnterEvent(QDragEnterEvent* event) {
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TFrmView::dragMoveEvent(QDragMoveEvent* event) {
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void TFrmView::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void TFrmView::dropEvent(QDropEvent* event) {
  Guarded([&] {
    // A drop without MIME data is reported as an error through Guarded; any other drop is accepted
    // as a copy.
    if (!event->mimeData()) throw std::runtime_error("IDataObject-Pointer ist ungültig!");
    event->setDropAction(Qt::CopyAction);
    event->accept();
  });
}

// ---------------------------------------------------------------------------
// Gallery and pointer control

void TFrmView::cbxEffectsChange(QObject*) {
  ChooseGalleryEntry(cbxEffects->ItemIndex(), *FEffects);
  // The timer also sets this index. Remembering only outside automatic mode keeps random picks
  // from replacing the saved choice.
  if (!tmrEffects->isActive()) Remember("effect", cbxEffects->ItemIndex());
}

TfxPoint TFrmView::PointerCentreAt(float x, float y) {
  QPointF content;
  // When the point misses the frame layer, the last centre found is returned unchanged.
  // Subtracting imgView's position makes the point relative to the picture.
  if (dxScene1->LayerContentPoint(*FrameLayer, QPointF(x, y), content)) {
    // The effects run over the picture area, so its pixels are theirs.
    const QPointF at = content - imgView->Position();
    FLastCentre = MakePoint(float(at.x()), float(at.y()));
  }
  return FLastCentre;
}

void TFrmView::Root1MouseDown(QObject*, TvxMouseButton, TvxShiftState, float x, float y,
                              const TdxVector&, const TdxVector&) {
  Root1->SetAutoCapture(true);
  FPressed = true;
  // FDown holds the previous drag position; each move's delta is measured from it.
  FDown = TdxVector{x, y, 0};
  FLastPointer = QPointF(x, y);
}

void TFrmView::Root1MouseMove(QObject*, TvxShiftState shift, float x, float y, const TdxVector&,
                              const TdxVector&) {
  FLastPointer = QPointF(x, y);
  if (FPressed && shift.testFlag(ssLeft)) {
    // A drag step orbits the camera: one degree per pixel, unbounded.
    Dummy1->RotationAngle().SetZ(Dummy1->RotationAngle().Z() + (x - FDown.X));
    Dummy2->RotationAngle().SetX(Dummy2->RotationAngle().X() + (y - FDown.Y));
    FDown = TdxVector{x, y, 0};
    return;
  }
  // Without a left-button drag, the chosen entry's move row is applied at the pointer's spot on
  // the picture, flagged as not automatic.
  ApplyMoveRow(cbxEffects->ItemIndex(), PointerCentreAt(x, y), false, FRandom, *FEffects);
}

void TFrmView::Root1MouseUp(QObject*, TvxMouseButton, TvxShiftState, float x, float y,
                            const TdxVector&, const TdxVector&) {
  FPressed = false;
  FLastPointer = QPointF(x, y);
}

void TFrmView::Root1MouseWheel(QObject*, TvxShiftState, int wheelDelta, const QPointF&, bool&) {
  // 0.3 scene units per notch along the camera's own Y axis, towards the rig's centre.
  TdxPosition& p = Camera1->Position();
  // Wheel deltas come in 120 per notch: one notch forward adds 0.3 to Y, and -240 subtracts 0.6.
  p.SetY(p.Y() + float(wheelDelta) / 120.0f * 0.3f);
}

void TFrmView::cbxMouseChange(QObject*) {
  if (cbxMouse->IsChecked()) {
    // In automatic mode mouse moves are unbound, so neither the effects nor FLastPointer follow
    // the pointer while the timer runs.
    tmrEffects->start();
    Root1->OnMouseMove = nullptr;
  } else {
    tmrEffects->stop();
    Root1->OnMouseMove = FMouseMoveBinding;
  }
}

void TFrmView::tmrEffectsTimer(QObject*) {
  // FRandom.R draws the index from kAutomaticDraw. The entry is applied at the last centre the
  // pointer set, flagged as automatic.
  const int index = FRandom.R(kAutomaticDraw);
  cbxEffects->SetItemIndex(index);  // always reports a change, so the choice runs again
  ApplyMoveRow(index, FLastCentre, true, FRandom, *FEffects);
}

// The slider's 0..1 value becomes the picture's opacity directly; colour box 1 tints the frame
// layer and colour box 2 fills the scene behind it.
void TFrmView::CompoundTrackBar1Change(QObject*) { imgView->SetOpacity(CompoundTrackBar1->Value()); }

void TFrmView::HudComboColorBox1Change(QObject*) {
  FrameLayer->SetModulationColor(HudComboColorBox1->Color());
}

void TFrmView::HudComboColorBox2Change(QObject*) { dxScene1->SetFill(HudComboColorBox2->Color()); }

// ---------------------------------------------------------------------------
// View settings

namespace {
int TagOf(QObject* sender) {
  auto* action = qobject_cast<QAction*>(sender);
  // -1 for a sender that is not a QAction; the handlers return early when their tag lookup fails.
  return action ? action->data().toInt() : -1;
}
}  // namespace

void TFrmView::mnQualityClick(QObject* sender) {
  TViewQuality q;
  if (!QualityForTag(TagOf(sender), q)) return;
  dxScene1->SetQuality(TdxQuality(q));
  // The quality value itself is remembered, while the wrap-mode handler below stores the menu tag.
  Remember("quality", int(q));
}

void TFrmView::mnImageModeClick(QObject* sender) {
  TViewWrapMode m;
  if (!WrapModeForTag(TagOf(sender), m)) return;
  imgView->SetWrapMode(TvxImageWrap(m));
  Remember("fillMode", TagOf(sender));
}

void TFrmView::SetLayerTransform(QObject* slider) {
  // Finds the slider's table entry by object name, picks the rotation, scale or position of the
  // frame layer, and sets the one axis the entry names. A slider not in the table changes nothing.
  for (int i = 0; i < kLayerSliderCount; ++i) {
    const TLayerSlider& s = LayerSliders()[i];
    if (slider->objectName() != QLatin1String(s.Name)) continue;
    const float v = static_cast<TvxHudTrackBar*>(slider)->Value();
    TdxPosition& t = s.Transform == ltRotation ? FrameLayer->RotationAngle()
                     : s.Transform == ltScale  ? FrameLayer->Scale()
                                               : FrameLayer->Position();
    if (s.Axis == 0) t.SetX(v);
    if (s.Axis == 1) t.SetY(v);
    if (s.Axis == 2) t.SetZ(v);
  }
}

void TFrmView::tbRotateXChange(QObject*) { SetLayerTransform(tbRotateX); }
void TFrmView::tbRotateYChange(QObject*) { SetLayerTransform(tbRotateY); }
void TFrmView::tbRotateZChange(QObject*) { SetLayerTransform(tbRotateZ); }
void TFrmView::tbScaleXChange(QObject*) { SetLayerTransform(tbScaleX); }
void TFrmView::tbScaleYChange(QObject*) { SetLayerTransform(tbScaleY); }
void TFrmView::tbScaleZChange(QObject*) { SetLayerTransform(tbScaleZ); }
void TFrmView::tbPositionXChange(QObject*) { SetLayerTransform(tbPositionX); }
void TFrmView::tbPositionYChange(QObject*) { SetLayerTransform(tbPositionY); }
void TFrmView::tbPositionZChange(QObject*) { SetLayerTransform(tbPositionZ); }

QString TFrmView::AboutText() {
  return QString::fromUtf8(
      "Pixomir 3D, desenvolvido pela equipe Pixomir.\n"
      "Contato: contato@pixomir.example");
}

void TFrmView::mnSobreClick(QObject*) {
  // A modal box over the active window; exec returns once it is closed.
  QMessageBox box(QMessageBox::Information, QString::fromUtf8("Informação"), AboutText(),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}
