/*
 * Shows the live effect's values as a side panel on the scene and lets them be changed, saved and
 * exported. Build turns each of the filter's float, point and colour values into a row of HUD
 * controls; point values also get a draggable ring on the scene. Refresh, run by a 100 ms timer
 * while the panel is visible, rebuilds the rows when the gallery choice changes and copies the
 * values in force back into them. LayerToScene and SceneToLayer convert between layer pixels and
 * scene pixels for the rings. Saving runs a TLookSaveJob and exporting runs the TvxVideoRenderer;
 * each shows a progress box that is removed only in its own finishing handler.
 */
#include "viewer/view_params_panel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMatrix4x4>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include "platform/media/vx_video_render.h"
#include "platform/scene/dx_scene.h"
#include "platform/scene/vx_hud.h"
#include "scene_bindings/dx_vgimagefx.h"
#include "tools/fx_cli_values.h"
#include "viewer/uFrmView.h"
#include "viewer/view_save.h"

namespace {

// Row layout in panel pixels: the name column, then the slider, then the value text in what is
// left (300 - 20 - 112 - 118 = 50 pixels wide).
constexpr float kPanelWidth = 300;
constexpr float kRowHeight = 22;
constexpr float kNameWidth = 112;
constexpr float kTrackWidth = 118;
// The ring is drawn 3 pixels in from each side, so it is a 12-pixel circle inside an 18-pixel
// widget.
constexpr int kMarkerSize = 18;

QString Pt(const char* utf8) { return QString::fromUtf8(utf8); }

QString ButtonStyle() {
  return Pt("QPushButton { background: rgba(28,30,38,210); color: rgb(235,238,242);"
            " border: 1px solid rgba(255,255,255,70); border-radius: 4px; padding: 0px 6px; }"
            "QPushButton:hover { border-color: rgba(86,156,255,200); }"
            "QPushButton:pressed { background: rgba(86,156,255,150); }");
}

// Buttons never take keyboard focus, so key presses stay with the window; a null rectangle leaves
// placement to the caller.
QPushButton* HudButton(QWidget* parent, const char* name, const char* caption, QRect box) {
  auto* b = new QPushButton(Pt(caption), parent);
  b->setObjectName(name);
  b->setFont(vxHud::Font(13, true));
  b->setStyleSheet(ButtonStyle());
  b->setFocusPolicy(Qt::NoFocus);
  b->setGeometry(box);
  b->show();
  return b;
}

// Each label is kRowHeight - 4 = 18 pixels tall, so consecutive rows keep a gap between labels.
TvxHudLabel* HudLabel(QWidget* parent, const QString& text, float x, float y, float w) {
  auto* l = new TvxHudLabel(parent);
  l->SetBounds(x, y, w, kRowHeight - 4);
  l->SetText(text);
  l->setFont(vxHud::Font(13, true));
  l->show();
  return l;
}

// A progress box with "Cancelar" that stays until its job says it is over.
QProgressDialog* ProgressBox(QWidget* owner, const char* name, const char* title, const QString& text) {
  // Range 0 to 100, fed as a percentage. Because of the 300 ms minimum duration, a job that ends
  // sooner never shows the box.
  auto* box = new QProgressDialog(text + Pt("…"), Pt("Cancelar"), 0, 100, owner);
  box->setObjectName(name);
  box->setWindowTitle(Pt(title));
  box->setWindowModality(Qt::WindowModal);
  box->setMinimumDuration(300);
  // With auto close and auto reset off, reaching 100 neither hides nor resets the box; only
  // deleteLater in SaveDone or ExportDone removes it.
  box->setAutoClose(false);
  box->setAutoReset(false);
  box->setValue(0);
  return box;
}

// The picture's size the right way up, read from its header only.
QSize UprightSize(const QString& file) {
  QImageReader reader(file);
  QSize s = reader.size();
  // A rotated orientation swaps width and height, so a 4000x3000 header becomes 3000x4000. An
  // unreadable file yields an invalid size, which callers treat as empty.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) s.transpose();
  return s;
}

}  // namespace

// A point of the live effect, shown as a ring on the layer; dragging it moves
// the point, whatever "Seguir o ponteiro" says.
class TLookMarker : public QWidget {
 public:
  // The marker is a child of the scene widget, not of the panel, so hiding the panel does not hide
  // it and deleting the rows does not delete it.
  TLookMarker(TLookPanel& panel, QWidget* scene, std::string value)
      : QWidget(scene), FPanel(panel), FValue(std::move(value)) {
    setObjectName(QString::fromStdString("marker" + FValue));
    resize(kMarkerSize, kMarkerSize);
    setCursor(Qt::SizeAllCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(QString::fromStdString(FValue));
  }
  const std::string& Value() const { return FValue; }
  // Centres the ring on a layer pixel; hidden where the camera cannot see it.
  void PlaceAt(QPointF layer) {
    QPointF at;
    // While the ring is being dragged, placement driven by redraws is ignored so it does not fight
    // the pointer.
    if (FDragging) return;
    if (!FPanel.LayerToScene(layer, at)) {
      hide();
      return;
    }
    // Subtracting half the size puts the ring's centre on the projected point.
    move(QPoint(qRound(at.x()), qRound(at.y())) - QPoint(kMarkerSize / 2, kMarkerSize / 2));
    show();
    raise();
  }

 protected:
  // A dark, wider ring under the accent ring keeps the marker visible on both light and dark
  // pictures; a 3-pixel dot marks the centre.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 170), 4));
    p.drawEllipse(QRectF(3, 3, kMarkerSize - 6, kMarkerSize - 6));
    p.setPen(QPen(vxHud::Accent(), 2));
    p.drawEllipse(QRectF(3, 3, kMarkerSize - 6, kMarkerSize - 6));
    p.setBrush(vxHud::Text());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(kMarkerSize / 2.0 - 1.5, kMarkerSize / 2.0 - 1.5, 3, 3));
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Only the left button starts a drag; other presses are still accepted so they do not reach
    // the scene.
    FDragging = e->button() == Qt::LeftButton;
    e->accept();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!FDragging) return;
    // Because the marker is a child of the scene, mapping to the parent gives scene coordinates.
    const QPointF scene = mapToParent(e->position());
    QPointF layer;
    // When the pointer's ray misses the layer, the ring and the value stay where they were.
    if (!FPanel.SceneToLayer(scene, layer)) return;
    move(QPoint(qRound(scene.x()), qRound(scene.y())) - QPoint(kMarkerSize / 2, kMarkerSize / 2));
    // The value is written in layer pixels. Refresh then updates the row's text, and its marker
    // placement skips this ring while FDragging is set.
    FPanel.SetLiveValue(FValue, EncodePoint(MakePoint(float(layer.x()), float(layer.y()))));
    FPanel.Refresh();
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    FDragging = false;
    e->accept();
  }

 private:
  TLookPanel& FPanel;
  std::string FValue;
  bool FDragging = false;
};

// One value of the live effect and the controls that show it.
struct TLookPanel::TRow {
  // A copy of the value record taken at build time, used for its name, description and default.
  // Range is used only by float rows.
  TfxValueRec Rec;
  TLookSliderRange Range;
  // Which controls are set tells the row's kind: Slider and Text for a float, Text and Marker for
  // a point, Color for a colour.
  TvxHudTrackBar* Slider = nullptr;
  TvxHudLabel* Text = nullptr;
  TvxHudComboColorBox* Color = nullptr;
  TLookMarker* Marker = nullptr;
};

// ---------------------------------------------------------------------------

TLookPanel::TLookPanel(TFrmView& view) : QObject(&view), FView(view) {
  setObjectName("LookPanel");
  // Docked on the right of the scene and hidden until "Parâmetros" is checked.
  pnParams = new TdxGUIObjectLayer(view.dxScene1, vaRight, kPanelWidth, 200);
  pnParams->setObjectName("pnParams");
  pnParams->SetDockOrder(1);
  FRoot = pnParams->Root();
  FRoot->setObjectName("RootParams");
  pnParams->hide();

  mnParams = new QAction(Pt("Parâmetros"), &view);
  mnParams->setObjectName("mnParams");
  mnParams->setCheckable(true);
  mnParams->setShortcut(QKeySequence(Qt::Key_P));
  view.C1->addSeparator();
  view.C1->addAction(mnParams);
  mnSaveLook = new QAction(Pt("Salvar imagem com efeito…"), &view);
  mnSaveLook->setObjectName("mnSaveLook");
  mnSaveLook->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  mnCopyLook = new QAction(Pt("Copiar como comando"), &view);
  mnCopyLook->setObjectName("mnCopyLook");
  mnExportVideo = new QAction(Pt("Exportar vídeo com efeito…"), &view);
  mnExportVideo->setObjectName("mnExportVideo");
  // Before "Sair", which stays last.
  QAction* quit = view.A1->findChild<QAction*>("mnQuit");
  if (!quit || !view.A1->actions().contains(quit)) quit = nullptr;
  view.A1->insertSeparator(quit);
  view.A1->insertActions(quit, {mnSaveLook, mnCopyLook, mnExportVideo});
  if (quit) view.A1->insertSeparator(quit);
  FExport = new TvxVideoRenderer(this);

  // Exceptions from a handler go to the standard error box instead of leaving the Qt slot.
  auto guard = [](auto f) {
    try {
      f();
    } catch (const std::exception& e) {
      vxReportError(QString::fromUtf8(e.what()));
    }
  };
  connect(mnParams, &QAction::triggered, this, [=, this] { guard([&] { mnParamsClick(mnParams); }); });
  connect(mnSaveLook, &QAction::triggered, this, [=, this] { guard([&] { mnSaveLookClick(mnSaveLook); }); });
  connect(mnCopyLook, &QAction::triggered, this, [=, this] { guard([&] { mnCopyLookClick(mnCopyLook); }); });
  connect(mnExportVideo, &QAction::triggered, this, [=, this] { guard([&] { mnExportVideoClick(mnExportVideo); }); });
  // FExportOutput is set in ExportVideoAs before the renderer starts, so it names the file of the
  // job that finished.
  connect(FExport, &TvxVideoRenderer::Finished, this, [this](const TvxRenderResult& r) {
    ExportDone(r, FExportOutput);
  });

  // The pointer, the automatic mode and animations change values behind the
  // panel's back; what it shows follows them.
  FRefresh = new QTimer(this);
  FRefresh->setInterval(100);
  connect(FRefresh, &QTimer::timeout, this, [=, this] { guard([&] { Refresh(); }); });
  // Rings follow the camera on every drawn frame, but only while the panel is shown.
  connect(view.dxScene1, &TdxScene::FrameDrawn, this, [this] {
    if (pnParams->isVisible()) PlaceMarkers();
  });

  // Kept apart from the rows, which change with the effect.
  cbxFollow = new TvxHudCheckBox(FRoot);
  cbxFollow->setObjectName("cbxFollow");
  cbxFollow->SetText(Pt("Seguir o ponteiro"));
  cbxFollow->setFont(vxHud::Font(13, true));
  cbxFollow->SetIsChecked(true);
  // Made with an empty geometry; AddButtons places them below the rows on every build.
  btnRandom = HudButton(FRoot, "btnRandom", "Aleatório", QRect());
  btnRestore = HudButton(FRoot, "btnRestore", "Restaurar", QRect());
  connect(btnRandom, &QPushButton::clicked, this, [=, this] { guard([&] { btnRandomClick(btnRandom); }); });
  connect(btnRestore, &QPushButton::clicked, this, [=, this] { guard([&] { btnRestoreClick(btnRestore); }); });
}

TLookPanel::~TLookPanel() {
  delete FSave;  // waits for the stage under way; nothing is written after
  FSave = nullptr;
}

// Copies the marker pointers for callers that only need them as widgets.
std::vector<QWidget*> TLookPanel::Markers() const { return {FMarkers.begin(), FMarkers.end()}; }

bool TLookPanel::FollowPointer() const { return cbxFollow->IsChecked(); }

// The filter of the effect chosen in the gallery combo; null when the entry has no component or
// the effect does not exist.
TfxFilter* TLookPanel::LiveFilter() const {
  const char* component = GalleryComponent(FView.cbxEffects->ItemIndex());
  TvxImageFXEffect* effect = component ? FView.Effect(component) : nullptr;
  return effect ? effect->Filter() : nullptr;
}

// Does nothing without a live effect; otherwise the picture's effects are redrawn at once.
void TLookPanel::SetLiveValue(const std::string& name, const TfxVariant& value) {
  TfxFilter* filter = LiveFilter();
  if (!filter) return;
  filter->SetValue(name, value);
  FView.imgView->UpdateEffects();
}

// ---------------------------------------------------------------------------
// Building the rows

void TLookPanel::mnParamsClick(QObject*) {
  const bool show = !pnParams->isVisible();
  mnParams->setChecked(show);
  pnParams->setVisible(show);
  if (show) {
    // Forcing FBuiltFor to -1 makes Refresh rebuild, so the rows match the effect chosen while the
    // panel was hidden.
    FBuiltFor = -1;
    Refresh();
    FRefresh->start();
  } else {
    FRefresh->stop();
    // The rings live on the scene, so they must be hidden by hand when the panel goes away.
    for (TLookMarker* m : FMarkers) m->hide();
  }
  FView.dxScene1->RealignHud();
}

void TLookPanel::Clear() {
  // Markers are deleted here because their parent is the scene. Deleting FRows takes the labels,
  // sliders and colour boxes with it.
  for (TLookMarker* m : FMarkers) delete m;
  FMarkers.clear();
  FRowList.clear();
  delete FRows;
  FRows = nullptr;
}

void TLookPanel::Build() {
  Clear();
  FBuiltFor = FView.cbxEffects->ItemIndex();
  FRows = new TvxLayout(FRoot);
  FRows->setObjectName("RowsParams");
  // Worked height: title row ends at 6 + 26 = 32; three float rows add 66, giving 98; AddButtons
  // adds 4 + 22 + 28, giving 152; the panel asks for 158.
  float y = 6;
  const TGalleryEntry* entry = GalleryEntry(FBuiltFor);
  HudLabel(FRows, Pt("Parâmetros — ") + (entry ? Pt(entry->Caption) : QString()), 8, y, kPanelWidth - 16)
      ->setObjectName("lbParamsTitle");
  y += kRowHeight + 4;
  if (TfxFilter* filter = LiveFilter()) {
    for (const TfxValueRec& rec : filter->Values()) {
      // Only float, point and colour values get rows; any other type, such as a bitmap, is left
      // out.
      if (rec.ValueType == feValueFloat) AddFloatRow(rec, y);
      if (rec.ValueType == feValuePoint) AddPointRow(rec, y);
      if (rec.ValueType == feValueColor) AddColorRow(rec, y);
    }
    // Filters that take a second picture get a row to choose it.
    if (TakesTarget(*filter)) AddTargetRow(y);
  } else {
    HudLabel(FRows, Pt("Nenhum efeito escolhido."), 8, y, kPanelWidth - 16);
    y += kRowHeight;
  }
  AddButtons(y);
  FRows->SetBounds(0, 0, kPanelWidth, y);
  FRows->show();
  pnParams->SetWantedSize(kPanelWidth, y + 6);
  FRoot->SetSize(kPanelWidth, y + 6);
  FView.dxScene1->RealignHud();
}

void TLookPanel::AddFloatRow(const TfxValueRec& rec, float& y) {
  auto row = std::make_unique<TRow>();
  row->Rec = rec;
  row->Range = SliderRangeFor(rec);
  HudLabel(FRows, QString::fromStdString(rec.Name), 8, y, kNameWidth)->setToolTip(QString::fromStdString(rec.Desc));
  row->Slider = new TvxHudTrackBar(FRows);
  row->Slider->setObjectName(QString::fromStdString("tb" + rec.Name));
  row->Slider->SetBounds(8 + kNameWidth, y + 3, kTrackWidth, 15);
  row->Slider->SetRange(row->Range.Min, row->Range.Max);
  row->Slider->SetTracking(true);
  row->Slider->show();
  // The value text starts at 12 + 112 + 118 = 242, right of the slider, and is right-aligned.
  row->Text = HudLabel(FRows, QString(), 12 + kNameWidth + kTrackWidth, y, kPanelWidth - 20 - kNameWidth - kTrackWidth);
  row->Text->setObjectName(QString::fromStdString("lb" + rec.Name));
  row->Text->SetTextAlign(Qt::AlignRight | Qt::AlignVCenter);
  // r stays valid while the row is in FRowList; Clear empties that list and then deletes the
  // slider that holds this handler.
  TRow* r = row.get();
  row->Slider->OnChange = [this, r](QObject*) {
    // FUpdating is set while Refresh moves the controls, so its own changes are not written back
    // to the filter.
    if (FUpdating) return;
    SetLiveValue(r->Rec.Name, TfxVariant(double(r->Slider->Value())));
    Refresh();
  };
  FRowList.push_back(std::move(row));
  y += kRowHeight;
}

void TLookPanel::AddPointRow(const TfxValueRec& rec, float& y) {
  auto row = std::make_unique<TRow>();
  row->Rec = rec;
  HudLabel(FRows, QString::fromStdString(rec.Name), 8, y, kNameWidth)->setToolTip(QString::fromStdString(rec.Desc));
  row->Text = HudLabel(FRows, QString(), 8 + kNameWidth, y, kPanelWidth - 16 - kNameWidth);
  row->Text->setObjectName(QString::fromStdString("lb" + rec.Name));
  // Registered in FMarkers so that PlaceMarkers moves it and Clear deletes it.
  row->Marker = new TLookMarker(*this, FView.dxScene1, rec.Name);
  FMarkers.push_back(row->Marker);
  FRowList.push_back(std::move(row));
  y += kRowHeight;
}

void TLookPanel::AddColorRow(const TfxValueRec& rec, float& y) {
  auto row = std::make_unique<TRow>();
  row->Rec = rec;
  HudLabel(FRows, QString::fromStdString(rec.Name), 8, y, kNameWidth)->setToolTip(QString::fromStdString(rec.Desc));
  row->Color = new TvxHudComboColorBox(FRows);
  row->Color->setObjectName(QString::fromStdString("cb" + rec.Name));
  row->Color->SetBounds(8 + kNameWidth, y + 1, 70, kRowHeight - 4);
  row->Color->show();
  TRow* r = row.get();
  row->Color->OnChange = [this, r](QObject*) {
    if (FUpdating) return;
    // The colour is handed to the filter as an unsigned integer.
    SetLiveValue(r->Rec.Name, TfxVariant(unsigned(r->Color->Color())));
  };
  FRowList.push_back(std::move(row));
  y += kRowHeight;
}

void TLookPanel::AddTargetRow(float& y) {
  HudLabel(FRows, "Target", 8, y, kNameWidth);
  QPushButton* choose = HudButton(FRows, "btnTarget", "Escolher imagem…",
                                  QRect(int(8 + kNameWidth), int(y + 1), 150, int(kRowHeight - 3)));
  // The tooltip names the chosen target file, or says the shown picture is used when none was
  // chosen.
  choose->setToolTip(FTargetPath.isEmpty() ? Pt("A imagem mostrada") : FTargetPath);
  connect(choose, &QPushButton::clicked, this, [this] { ChooseTarget(); });
  y += kRowHeight;
}

void TLookPanel::AddButtons(float& y) {
  y += 4;
  cbxFollow->SetBounds(8, y, kPanelWidth - 16, 19);
  cbxFollow->raise();
  y += kRowHeight;
  btnRandom->setGeometry(8, int(y), 136, 22);
  btnRestore->setGeometry(int(kPanelWidth) - 144, int(y), 136, 22);
  btnRandom->raise();
  btnRestore->raise();
  // "Aleatório" is enabled only for gallery entries that HasMoveRow accepts.
  btnRandom->setEnabled(HasMoveRow(FBuiltFor));
  y += 28;
}

void TLookPanel::ChooseTarget() {
  const QString file = QFileDialog::getOpenFileName(&FView, Pt("Imagem alvo"), QString(),
                                                    Pt("Imagens (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.tif *.tiff)"));
  if (file.isEmpty()) return;
  QImage picture(file);
  if (picture.isNull()) {
    QMessageBox::warning(&FView, Pt("Imagem alvo"), Pt("Não foi possível abrir a imagem:\n") + file);
    return;
  }
  // The filter gets a pointer to FTarget, not a copy, so FTarget must stay alive while the filter
  // uses it.
  FTarget.Assign(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  FTargetPath = file;
  SetLiveValue("Target", EncodeObject(fxObject(&FTarget)));
  // A rebuild gives the target button a tooltip with the new path.
  FBuiltFor = -1;
  Refresh();
}

// ---------------------------------------------------------------------------
// Showing the values in force

void TLookPanel::Refresh() {
  if (!pnParams->isVisible()) return;
  // The gallery choice may change while the panel is open; the rows are rebuilt for the new effect
  // before values are read.
  if (FBuiltFor != FView.cbxEffects->ItemIndex()) Build();
  TfxFilter* filter = LiveFilter();
  if (!filter) return;
  FUpdating = true;
  for (const auto& row : FRowList) {
    const TfxVariant v = filter->GetValue(row->Rec.Name);
    if (row->Slider) {
      row->Slider->SetValue(SliderPosition(v.AsNumber(), row->Range));
      row->Text->SetText(SliderText(v.AsNumber(), row->Range));
    } else if (row->Color) {
      row->Color->SetColor(v.AsColor());
    } else if (row->Marker && IsPointValue(v)) {
      const TfxPoint p = DecodePoint(v);
      row->Text->SetText(QString("%1, %2").arg(qRound(p.X)).arg(qRound(p.Y)));
    }
  }
  FUpdating = false;
  PlaceMarkers();
}

void TLookPanel::PlaceMarkers() {
  TfxFilter* filter = LiveFilter();
  for (TLookMarker* m : FMarkers) {
    const TfxVariant v = filter ? filter->GetValue(m->Value()) : TfxVariant();
    // A value that is not a point, or a missing filter, hides the ring.
    if (!IsPointValue(v)) {
      m->hide();
      continue;
    }
    const TfxPoint p = DecodePoint(v);
    m->PlaceAt(QPointF(p.X, p.Y));
  }
}

// ---------------------------------------------------------------------------
// Layer <-> scene

bool TLookPanel::LayerToScene(QPointF layer, QPointF& scene) const {
  const TdxObjectLayer* l = FView.FrameLayer;
  const float ppu = l->PixelsPerUnit();
  // Layer pixels run right and down from the top-left corner; the layer's local plane is centred
  // and z grows upward. With 100 pixels per unit and a 4 by 3 layer, pixel (0,0) maps to (-2, 0,
  // 1.5) and pixel (200,150) maps to the centre.
  const QVector3D local(float(layer.x()) / ppu - l->Width() / 2, 0, l->Depth() / 2 - float(layer.y()) / ppu);
  const QVector3D world = l->AbsoluteMatrix().map(local);
  // Returns false when the projection cannot place the point, which hides the ring.
  return FView.dxScene1->Project(TdxVector{world.x(), world.y(), world.z()}, scene);
}

bool TLookPanel::SceneToLayer(QPointF scene, QPointF& layer) const {
  const TdxObjectLayer* l = FView.FrameLayer;
  TdxVector pos, dir;
  FView.dxScene1->PixelRay(scene, pos, dir);
  bool invertible = false;
  // The camera ray is moved into the layer's local space, where the layer is the plane y = 0.
  const QMatrix4x4 inv = l->AbsoluteMatrix().inverted(&invertible);
  if (!invertible) return false;
  const QVector3D p = inv.map(QVector3D(pos.X, pos.Y, pos.Z));
  const QVector3D d = inv.mapVector(QVector3D(dir.X, dir.Y, dir.Z));
  if (std::fabs(d.y()) < 1e-6f) return false;  // the ray runs along the layer
  const float t = -p.y() / d.y();
  // A negative t means the plane is behind the ray's start.
  if (t < 0) return false;
  const QVector3D hit = p + t * d;
  const float ppu = l->PixelsPerUnit();
  // Inverse of the mapping in LayerToScene: with the same layer, hit (-2, 0, 1.5) maps back to
  // pixel (0,0).
  layer = QPointF((hit.x() + l->Width() / 2) * ppu, (l->Depth() / 2 - hit.z()) * ppu);
  return true;
}

// ---------------------------------------------------------------------------
// "Aleatório" and "Restaurar"

void TLookPanel::btnRandomClick(QObject*) {
  // The row's draw, centred where the effect's first point is now.
  TfxPoint centre = FView.LastCentre();
  // Falls back to LastCentre when the effect has no point value.
  if (TfxFilter* filter = LiveFilter())
    for (const TfxValueRec& rec : filter->Values())
      if (rec.ValueType == feValuePoint) {
        centre = DecodePoint(rec.Value);
        break;
      }
  FView.DrawGalleryValues(centre);
  Refresh();
}

void TLookPanel::btnRestoreClick(QObject*) {
  TfxFilter* filter = LiveFilter();
  if (!filter) return;
  for (const TfxValueRec& rec : filter->Values())
    if (rec.ValueType != feValueBitmap) filter->SetValue(rec.Name, rec.Default);
  FView.imgView->UpdateEffects();
  Refresh();
}

// ---------------------------------------------------------------------------
// The look, saved and as a command

TLookPlacement TLookPanel::Placement() const {
  const QSize layer = FView.FrameLayer->ContentSize();
  const QSize shown(FView.imgView->Bitmap().Width(), FView.imgView->Bitmap().Height());
  // The full picture size comes from the file header. When there is no file or the header is
  // unreadable, the size of the shown bitmap is used instead.
  QSize full = UprightSize(FView.ShownFile());
  if (full.isEmpty()) full = shown;
  return PlaceLook(layer, shown, full, FView.imgView->WrapMode());
}

bool TLookPanel::CurrentLook(TLook& look, QString& source, QString& message) const {
  source = FView.ShownFile();
  // ShownFile is empty while a video plays, so saving works only for still pictures.
  if (source.isEmpty()) {
    message = Pt("Salvar com efeito funciona com imagens; abra uma imagem primeiro.");
    return false;
  }
  TfxFilter* filter = LiveFilter();
  if (!filter) {
    message = Pt("Escolha um efeito na Galeria de Efeitos primeiro.");
    return false;
  }
  look.Filter = QString::fromStdString(filter->Name());
  look.Sets = LookSets(*filter, Placement());
  // Transitions go to the chosen picture, or to the shown one as the gallery does.
  if (TakesTarget(*filter)) look.TargetPath = FTargetPath.isEmpty() ? source : FTargetPath;
  return true;
}

QString TLookPanel::SuggestedName(const QString& source, const TLook& look) const {
  // Names follow "<base>-<filter>.png". After a save, the new name goes to the last saved file's
  // folder. Otherwise it goes to the source's folder, or to the home folder for a built-in ":/"
  // picture. For example, /pics/cat.jpg with filter Blur suggests /pics/cat-Blur.png.
  if (!FLastSaved.isEmpty()) return QFileInfo(FLastSaved).absolutePath() + "/" + QFileInfo(source).completeBaseName() + "-" + look.Filter + ".png";
  const QString folder = source.startsWith(":/") ? QDir::homePath() : QFileInfo(source).absolutePath();
  return folder + "/" + QFileInfo(source).completeBaseName() + "-" + look.Filter + ".png";
}

void TLookPanel::mnSaveLookClick(QObject*) {
  if (FSave) return;  // one save at a time; its progress box is showing
  TLook look;
  QString source, message;
  if (!CurrentLook(look, source, message)) {
    QMessageBox::information(&FView, Pt("Salvar imagem com efeito"), message);
    return;
  }
  QString output = QFileDialog::getSaveFileName(&FView, Pt("Salvar imagem com efeito"), SuggestedName(source, look),
                                                Pt("PNG (*.png);;JPEG (*.jpg *.jpeg);;WebP (*.webp)"));
  if (output.isEmpty()) return;
  // A name with no suffix becomes PNG; any other suffix must be one LookFormatForName knows.
  if (QFileInfo(output).suffix().isEmpty()) output += ".png";
  if (LookFormatForName(output).isEmpty()) {
    QMessageBox::warning(&FView, Pt("Salvar imagem com efeito"),
                         Pt("Use um nome terminado em .png, .jpg, .jpeg ou .webp."));
    return;
  }
  SaveLookAs(output);
}

// Can be called without the dialog; every outcome, including refusal, is reported through
// SaveFinished.
void TLookPanel::SaveLookAs(const QString& output) {
  if (FSave) return;
  TLookSaveRequest request;
  QString message;
  if (!CurrentLook(request.Look, request.Source, message)) {
    emit SaveFinished(false, message);
    return;
  }
  if (request.Source.startsWith(":/")) {  // the built-in picture has no file of its own
    QFile file(request.Source);
    // If the resource cannot be read, SourceBytes stays empty and Source is still cleared.
    if (file.open(QIODevice::ReadOnly)) request.SourceBytes = file.readAll();
    request.Source.clear();
  }
  request.Output = output;
  // The panel owns the job until SaveDone or the destructor deletes it; FSave being set blocks a
  // second save.
  FSave = new TLookSaveJob(std::move(request));
  FProgress = ProgressBox(&FView, "dlgSaveProgress", "Salvar imagem com efeito", Pt("Salvando ") + QFileInfo(output).fileName());
  connect(FProgress, &QProgressDialog::canceled, FSave, &TLookSaveJob::Cancel);
  connect(FSave, &TLookSaveJob::Progress, FProgress, &QProgressDialog::setValue);
  connect(FSave, &TLookSaveJob::Finished, this,
          [this, output](bool ok, const QString& error) { SaveDone(ok, error, output); });
  FSave->Start();
}

void TLookPanel::SaveDone(bool ok, const QString& error, const QString& output) {
  // The job is deleted later because this runs from its own Finished signal.
  FSave->deleteLater();
  FSave = nullptr;
  if (FProgress) FProgress->deleteLater();
  if (ok) {
    FLastSaved = output;
    emit SaveFinished(true, output);
    return;
  }
  // An empty error marks a cancelled save.
  if (error.isEmpty()) {
    emit SaveFinished(false, QString());  // cancelled: nothing to say, nothing written
    return;
  }
  const QString message = Pt("Não foi possível salvar a imagem ") + QFileInfo(output).fileName() + ".\n" + error;
  emit SaveFinished(false, message);
  QMessageBox::warning(&FView, Pt("Salvar imagem com efeito"), message);
}

void TLookPanel::mnCopyLookClick(QObject*) {
  TLook look;
  QString source, message;
  // A failed CurrentLook leaves its own message. A built-in picture has a look but no file to name
  // in a command, so it gets this message instead.
  if (CurrentLook(look, source, message) && source.startsWith(":/"))
    message = Pt("A imagem padrão não tem arquivo; abra uma imagem para copiar o comando.");
  if (!message.isEmpty()) {
    QMessageBox::information(&FView, Pt("Copiar como comando"), message);
    return;
  }
  // The command names the last saved file when there is one, or the suggested name otherwise.
  const QString output = FLastSaved.isEmpty() ? SuggestedName(source, look) : FLastSaved;
  QApplication::clipboard()->setText(LookCommand(look, source, output));
  QToolTip::showText(QCursor::pos(), Pt("Comando copiado"), &FView);
}

// ---------------------------------------------------------------------------
// "Exportar vídeo com efeito…"

bool TLookPanel::Exporting() const { return FExport->Running(); }

void TLookPanel::mnExportVideoClick(QObject*) {
  if (Exporting()) return;
  const QString video = FView.PlayingFile();
  // Export needs a video playing and no still picture shown.
  if (!FView.ShownFile().isEmpty() || video.isEmpty()) {
    QMessageBox::information(&FView, Pt("Exportar vídeo com efeito"), Pt("Escolha um vídeo na faixa de miniaturas primeiro."));
    return;
  }
  const QString folder = QFileInfo(video).absolutePath();
  QString output = QFileDialog::getSaveFileName(&FView, Pt("Exportar vídeo com efeito"),
                                                folder + "/" + QFileInfo(video).completeBaseName() + "-efeito.mp4",
                                                Pt("MP4 (*.mp4);;WebM (*.webm)"));
  if (output.isEmpty()) return;
  if (QFileInfo(output).suffix().isEmpty()) output += ".mp4";
  if (!IsVideoRenderOutput(output)) {
    QMessageBox::warning(&FView, Pt("Exportar vídeo com efeito"), Pt("Use um nome terminado em .mp4 ou .webm."));
    return;
  }
  ExportVideoAs(output);
}

void TLookPanel::ExportVideoAs(const QString& output) {
  TfxFilter* filter = LiveFilter();
  // When an export is already running, ExportFinished carries an empty message.
  if (Exporting() || !filter) {
    emit ExportFinished(false, filter ? QString() : Pt("Escolha um efeito na Galeria de Efeitos primeiro."));
    return;
  }
  // Points go from the layer to the frame as shown; the renderer scales them to each frame.
  const QSize shown(FView.imgView->Bitmap().Width(), FView.imgView->Bitmap().Height());
  const TLookPlacement placement = PlaceLook(FView.FrameLayer->ContentSize(), shown, shown, FView.imgView->WrapMode());
  TvxRenderJob job;
  job.Input = FView.PlayingFile();
  job.Output = output;
  job.Filter = QString::fromStdString(filter->Name());
  job.PointsSize = shown;
  for (const TfxValueRec& rec : filter->Values()) {
    // Bitmap values are not sent; a target travels separately in job.Target.
    if (rec.ValueType == feValueBitmap) continue;
    TfxVariant v = rec.Value;
    if (rec.ValueType == feValuePoint) {
      const TfxPoint p = DecodePoint(v);
      const QPointF q = placement.LayerToPicture(QPointF(p.X, p.Y));
      v = EncodePoint(MakePoint(float(q.x()), float(q.y())));
    }
    job.Values.emplace_back(rec.Name, v);
  }
  // The target is the chosen file, or the current frame when none was chosen.
  if (TakesTarget(*filter)) job.Target = FTargetPath.isEmpty() ? FView.imgView->Bitmap().ToImage() : QImage(FTargetPath);
  FExportOutput = output;
  // If the renderer refuses to start, no progress box is made.
  if (!FExport->Start(job)) return;
  FExportProgress = ProgressBox(&FView, "dlgExportProgress", "Exportar vídeo com efeito",
                                Pt("Exportando ") + QFileInfo(output).fileName());
  connect(FExportProgress, &QProgressDialog::canceled, FExport, &TvxVideoRenderer::Cancel);
  // The renderer reports progress as a fraction, so 0.37 shows as 37 percent.
  connect(FExport, &TvxVideoRenderer::Progress, FExportProgress,
          [this](double f) { if (FExportProgress) FExportProgress->setValue(int(f * 100)); });
}

void TLookPanel::ExportDone(const TvxRenderResult& result, const QString& output) {
  if (FExportProgress) FExportProgress->deleteLater();
  // Success and cancellation are reported without a box; only a failure shows its error to the
  // user.
  if (result.Ok || result.Cancelled) {
    emit ExportFinished(result.Ok, result.Ok ? output : QString());
    return;
  }
  const QString message = Pt("Não foi possível exportar o vídeo ") + QFileInfo(output).fileName() + ".\n" + result.Error;
  emit ExportFinished(false, message);
  QMessageBox::warning(&FView, Pt("Exportar vídeo com efeito"), message);
}
