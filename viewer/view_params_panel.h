// "Parâmetros": a HUD panel built from the live effect's descriptor (sliders
// for floats, markers on the layer for points, colour boxes, a picture chooser
// for the Target), with "Aleatório", "Restaurar" and "Seguir o ponteiro"; and
// the look's way out: "Salvar imagem com efeito…" and "Copiar como comando".
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <memory>
#include <vector>

#include "core/fx_core.h"
#include "platform/scene/vx_bitmap.h"
#include "viewer/view_look.h"

class QAction;
class QTimer;
class QProgressDialog;
class QPushButton;
class TFrmView;
class TdxGUIObjectLayer;
class TvxLayout;
class TvxHudCheckBox;
class TvxHudLabel;
class TvxHudTrackBar;
class TvxHudComboColorBox;
class TLookMarker;
class TLookSaveJob;
class TvxVideoRenderer;
struct TvxRenderResult;

class TLookPanel : public QObject {
  Q_OBJECT

 public:
  explicit TLookPanel(TFrmView& view);
  ~TLookPanel() override;

  QAction* mnParams = nullptr;     // "Parâmetros" (P)
  QAction* mnSaveLook = nullptr;   // "Salvar imagem com efeito…" (Ctrl+S)
  QAction* mnCopyLook = nullptr;   // "Copiar como comando"
  QAction* mnExportVideo = nullptr;  // "Exportar vídeo com efeito…"
  TdxGUIObjectLayer* pnParams = nullptr;
  TvxHudCheckBox* cbxFollow = nullptr;  // "Seguir o ponteiro"
  QPushButton* btnRandom = nullptr;     // "Aleatório"
  QPushButton* btnRestore = nullptr;    // "Restaurar"

  // Off, a pointer move changes no value of the effect.
  bool FollowPointer() const;
  // The live effect's filter; nullptr for "Nenhum".
  TfxFilter* LiveFilter() const;
  // Shows the values in force now (also run by a timer while the panel shows).
  void Refresh();
  // The look of the live effect for the shown picture; false with a message
  // (Portuguese) when there is none to take.
  bool CurrentLook(TLook& look, QString& source, QString& message) const;
  // The layer placement of the shown picture (its own size from its file).
  TLookPlacement Placement() const;
  // Layer pixel <-> scene pixel through the camera; false off the layer plane.
  bool LayerToScene(QPointF layer, QPointF& scene) const;
  bool SceneToLayer(QPointF scene, QPointF& layer) const;
  // Stores a value on the live filter and repaints the layer.
  void SetLiveValue(const std::string& name, const TfxVariant& value);
  // The markers shown on the layer, one per point value.
  std::vector<QWidget*> Markers() const;

  // Handlers.
  void mnParamsClick(QObject* sender);
  void btnRandomClick(QObject* sender);
  void btnRestoreClick(QObject* sender);
  void mnSaveLookClick(QObject* sender);
  void mnCopyLookClick(QObject* sender);
  void mnExportVideoClick(QObject* sender);
  // Starts an export of the video shown without asking for a name.
  void ExportVideoAs(const QString& output);
  bool Exporting() const;
  // Starts a save without asking for a name (the dialog's path and the tests').
  void SaveLookAs(const QString& output);
  bool Saving() const { return FSave != nullptr; }

 signals:
  void SaveFinished(bool ok, const QString& message);
  void ExportFinished(bool ok, const QString& message);

 private:
  struct TRow;

  void Build();
  void Clear();
  void AddFloatRow(const TfxValueRec& rec, float& y);
  void AddPointRow(const TfxValueRec& rec, float& y);
  void AddColorRow(const TfxValueRec& rec, float& y);
  void AddTargetRow(float& y);
  void AddButtons(float& y);
  void ChooseTarget();
  void PlaceMarkers();
  void SaveDone(bool ok, const QString& error, const QString& output);
  QString SuggestedName(const QString& source, const TLook& look) const;
  void ExportDone(const TvxRenderResult& result, const QString& output);

  TFrmView& FView;
  TvxLayout* FRoot = nullptr;
  TvxLayout* FRows = nullptr;  // rebuilt for each effect
  std::vector<std::unique_ptr<TRow>> FRowList;
  std::vector<TLookMarker*> FMarkers;
  QTimer* FRefresh = nullptr;
  int FBuiltFor = -1;  // the gallery index the rows were made for
  bool FUpdating = false;
  TvxBitmap FTarget;  // the chosen second picture
  QString FTargetPath;
  QString FLastSaved;
  TLookSaveJob* FSave = nullptr;
  QPointer<QProgressDialog> FProgress;
  TvxVideoRenderer* FExport = nullptr;  // child of this panel
  QPointer<QProgressDialog> FExportProgress;
  QString FExportOutput;
};
