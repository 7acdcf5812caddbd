// A look at the scene as the viewer lays it out: the stage with a picture,
// the HUD layers with their controls, and an effect steered by the pointer.
//   scene_demo [PICTURE] [--effect NAME] [--center X,Y] [--movie] [--quality 0|1|2]
//              [--device gl|cpu] [--shot FILE]
// With --shot the window is grabbed into FILE once drawn and the demo exits.
#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "core/fx_adapter_qt.h"
#include "effects/fx_catalogue.h"
#include "platform/scene/dx_shader_host.h"
#include "platform/scene/dx_stage.h"
#include "platform/scene/vx_hud.h"
#include "platform/scene/vx_registry.h"
#include "scene_bindings/dx_vgimagefx.h"
#include "vx_sample_picture.h"

namespace {
TvxHudTrackBar* Slider(TvxLayout* in, float x, float y, float w, float h, float angle, float min,
                       float max, float value) {
  auto* t = new TvxHudTrackBar(in);
  t->SetBounds(x, y, w, h);
  t->SetRotationAngle(angle);
  t->SetRange(min, max);
  t->SetValue(value);
  return t;
}

QPainterPath Polygon(std::initializer_list<QPointF> pts) {
  QPainterPath p;
  p.addPolygon(QPolygonF(pts));
  p.closeSubpath();
  return p;
}
}  // namespace

int main(int argc, char** argv) {
  PrepareSceneApplication();
  QApplication app(argc, argv);
  QString picture, effect, shot, device;
  QPointF center(-1, -1);
  bool movie = false;
  int quality = 0;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString a = args[i];
    const QString next = i + 1 < args.size() ? args[i + 1] : QString();
    if (a == "--effect") effect = next, ++i;
    else if (a == "--shot") shot = next, ++i;
    else if (a == "--device") device = next, ++i;
    else if (a == "--quality") quality = next.toInt(), ++i;
    else if (a == "--movie") movie = true;
    else if (a == "--center") {
      const QStringList xy = next.split(',');
      if (xy.size() == 2) center = QPointF(xy[0].toDouble(), xy[1].toDouble());
      ++i;
    } else picture = a;
  }

  RegisterQtAdapters();
  RegisterCatalogue();
  const std::string made = CreateSceneShaderDevice(512, 512, device.toStdString());
  std::fprintf(stderr, "scene_demo: shader device %s\n", made.c_str());
  RegisterImageFXEffects();

  TdxScene scene;
  scene.setWindowTitle("Pixomir 3D");
  scene.resize(1366, 686);
  // Out-of-range quality is clamped into 0..2, so --quality 5 becomes 2 and a negative value
  // becomes 0.
  scene.SetQuality(TdxQuality(std::clamp(quality, 0, 2)));
  TdxStage stage = BuildStage(&scene);
  TvxImage* img = stage.imgView;
  // A missing path or a file that fails to load falls back to the built-in sample picture; a
  // failed load leaves the bitmap as it was, so no partial picture remains.
  if (picture.isEmpty() || !img->Bitmap().LoadFromFile(picture)) img->Bitmap().Assign(SamplePicture());

  // The effect components, one of each class, all off.
  std::vector<TvxImageFXEffect*> effects;
  for (const TvxImageFXClass& c : ImageFXEffectClasses()) {
    // One instance per listed class, parented to the image view and started disabled, so the
    // picture shows plain until the gallery picks one; effects[k] matches gallery item k + 1.
    auto* fx = qobject_cast<TvxImageFXEffect*>(c.Class->newInstance(Q_ARG(QObject*, img)));
    fx->SetEnabled(false);
    effects.push_back(fx);
  }

  // HUD layers as the window lays them out.
  auto* pnTop = new TdxGUIObjectLayer(&scene, vaTop, 1366, 25);
  auto* pnMovie = new TdxGUIObjectLayer(&scene, vaBottom, 1366, 45);
  auto* pnThumbs = new TdxGUIObjectLayer(&scene, vaBottom, 1366, 130);
  auto* pnLeft = new TdxGUIObjectLayer(&scene, vaLeft, 20, 466);
  auto* pnRigth = new TdxGUIObjectLayer(&scene, vaRight, 20, 466);
  auto* bottom = new TdxGUIObjectLayer(&scene, vaBottom, 1366, 20);
  // The three bottom-docked layers get dock orders 0, 1 and 2 (thumbnails, movie, slider strip),
  // which fix their sequence independently of creation order.
  pnThumbs->SetDockOrder(0);
  pnMovie->SetDockOrder(1);
  bottom->SetDockOrder(2);
  pnThumbs->hide();
  // The thumbnail layer stays hidden, and the movie layer shows only with --movie.
  pnMovie->setVisible(movie);

  auto* opacity = new TvxCompoundTrackBar(pnTop->Root());
  opacity->SetBounds(6, 2.5f, 288, 20);
  opacity->SetText("Opacidade");
  opacity->SetValue(1);
  // Handlers capture main's locals by reference; these stay alive because app.exec() runs inside
  // main.
  opacity->OnChange = [&](QObject*) { img->SetOpacity(opacity->Value()); };
  auto* autoFx = new TvxHudCheckBox(pnTop->Root());
  autoFx->SetBounds(404, 2.5f, 184, 19);
  autoFx->SetText("Efeitos Automático");
  auto* label = new TvxHudLabel(pnTop->Root());
  label->SetBounds(629, 4.5f, 152, 15);
  label->SetText("Galeria de Efeitos");
  label->SetTextAlign(Qt::AlignCenter);
  auto* gallery = new TvxHudComboBox(pnTop->Root());
  gallery->SetBounds(783, 2.5f, 205, 20);
  // Item 0 is the "none" entry and the rest follow effects in order, named after each effect's
  // class, so gallery index i selects effects[i - 1].
  QStringList names{"Nenhum"};
  for (TvxImageFXEffect* fx : effects)
    names << QString::fromStdString(TvxImageFXEffect::FilterNameOf(fx->metaObject()->className()));
  gallery->SetItems(names);
  gallery->SetItemSize(183, 19);
  // Every effect is switched off first so at most one runs; index 0, -1 or anything past the list
  // leaves all of them off.
  gallery->OnChange = [&](QObject*) {
    for (TvxImageFXEffect* fx : effects) fx->SetEnabled(false);
    const int i = gallery->ItemIndex();
    if (i >= 1 && i <= int(effects.size())) effects[size_t(i - 1)]->SetEnabled(true);
  };

  // Row heights shared by the two side columns; each right-hand slider sits 9.8 above its
  // left-hand neighbour.
  float sideY[3] = {190.562f, 298.188f, 403.158f};
  for (int i = 0; i < 3; ++i) {
    // Left column: rotation sliders turned -90 degrees with range 0..360; row 0 drives the frame
    // layer's X rotation, row 1 its Z rotation and row 2 its Y rotation.
    auto* r = Slider(pnLeft->Root(), -39.314f, sideY[i], 100, 15, -90, 0, 360, 0);
    r->OnChange = [&, i, r](QObject*) {
      TdxPosition& a = stage.FrameLayer->RotationAngle();
      i == 0 ? a.SetX(r->Value()) : i == 1 ? a.SetZ(r->Value()) : a.SetY(r->Value());
    };
    // Right column: position sliders turned +90 degrees with range -1..1, mapping rows 0, 1 and 2
    // to X, Y and Z. The lambdas copy i and the slider pointer because both change on every pass
    // of the loop.
    auto* m = Slider(pnRigth->Root(), -39.59f, sideY[i] - 9.8f, 100, 15, 90, -1, 1, 0);
    m->OnChange = [&, i, m](QObject*) {
      TdxPosition& p = stage.FrameLayer->Position();
      i == 0 ? p.SetX(m->Value()) : i == 1 ? p.SetY(m->Value()) : p.SetZ(m->Value());
    };
  }
  for (int i = 0; i < 3; ++i) {
    // Bottom strip: scale sliders at x 410, 526 and 642 with range 0..2, starting at 1, for X, Y
    // and Z.
    auto* s = Slider(bottom->Root(), 410 + i * 116.f, 2, 100, 15, 0, 0, 2, 1);
    s->OnChange = [&, i, s](QObject*) {
      TdxPosition& k = stage.FrameLayer->Scale();
      i == 0 ? k.SetX(s->Value()) : i == 1 ? k.SetY(s->Value()) : k.SetZ(s->Value());
    };
  }
  auto* tint = new TvxHudComboColorBox(bottom->Root());
  tint->SetSize(60, 20);
  tint->SetAlign(vaLeft);
  tint->OnChange = [&](QObject*) { stage.FrameLayer->SetModulationColor(tint->Color()); };
  auto* back = new TvxHudComboColorBox(bottom->Root());
  back->SetSize(60, 20);
  back->SetAlign(vaRight);
  back->OnChange = [&](QObject*) { scene.SetFill(back->Color()); };

  auto* play = new TvxHudCircleButton(pnMovie->Root());
  play->SetSize(50, 45);
  play->SetAlign(vaLeft);
  play->SetGlyph(Polygon({{0, 0}, {10, 5.5}, {0, 11}}), 0xFF45F105, QRectF(8, 4, 41, 37));
  auto* pause = new TvxHudCircleButton(pnMovie->Root());
  pause->SetSize(42, 45);
  pause->SetAlign(vaLeft);
  QPainterPath bars;
  bars.addRect(0, 0, 3, 10);
  bars.addRect(6, 0, 3, 10);
  pause->SetGlyph(bars, 0xFFF4DD24, QRectF(4, 7, 33, 30));
  auto* stop = new TvxHudCircleButton(pnMovie->Root());
  stop->SetSize(38, 45);
  stop->SetAlign(vaLeft);
  QPainterPath square;
  square.addRect(0, 0, 22, 29);
  stop->SetGlyph(square, 0xFFF31111, QRectF(8, 8, 22, 29));
  // These two sliders have no handler; they only complete the movie bar's layout.
  Slider(pnMovie->Root(), 138, 10, 520, 27, 0, 0, 1, 0.3f);
  Slider(pnMovie->Root(), 663, 16, 200, 15, 0, 0, 1, 0.7f);

  // Pointer: the magnifier follows it; dragging turns the rig; the wheel moves the camera.
  QPointF down;
  bool pressed = false;
  // Moves the magnifier's centre only when the selected gallery item is a smooth-magnify effect.
  // The pointer is shifted by (-400, -150), so pointer (600, 300) sets the centre to (200, 150).
  auto follow = [&](float x, float y) {
    const int i = gallery->ItemIndex();
    if (i < 1) return;
    if (auto* m = qobject_cast<TvxSmoothMagnifyEffect*>(effects[size_t(i - 1)]))
      m->SetCenter({x - 400, y - 150});
  };
  stage.Root1->OnMouseDown = [&](QObject*, TvxMouseButton, TvxShiftState, float x, float y,
                                 const TdxVector&, const TdxVector&) {
    stage.Root1->SetAutoCapture(true);
    pressed = true;
    down = QPointF(x, y);
  };
  stage.Root1->OnMouseUp = [&](QObject*, TvxMouseButton, TvxShiftState, float, float,
                               const TdxVector&, const TdxVector&) { pressed = false; };
  stage.Root1->OnMouseMove = [&](QObject*, TvxShiftState shift, float x, float y, const TdxVector&,
                                 const TdxVector&) {
    // A left-button drag adds the pointer's x delta to Dummy1's Z rotation and its y delta to
    // Dummy2's X rotation. down is reset on every move so each delta counts once; when the button
    // is not held, the pointer steers the magnifier instead.
    if (pressed && (shift & ssLeft)) {
      TdxPosition& r1 = stage.Dummy1->RotationAngle();
      TdxPosition& r2 = stage.Dummy2->RotationAngle();
      r1.SetZ(r1.Z() + float(x - down.x()));
      r2.SetX(r2.X() + float(y - down.y()));
      down = QPointF(x, y);
      return;
    }
    follow(x, y);
  };
  stage.Root1->OnMouseWheel = [&](QObject*, TvxShiftState, int delta, const QPointF&, bool&) {
    TdxPosition& p = stage.Camera1->Position();
    // Each 120-unit wheel step moves the camera 0.3 along Y, so a delta of -240 moves it by -0.6.
    p.SetY(p.Y() + float(delta) / 120.f * 0.3f);
  };

  // Without --effect, the gallery is set to -1 and nothing is selected; an unknown name also
  // yields indexOf -1. Setting the index fires OnChange, which enables the chosen effect. The
  // initial follow runs only with an effect and a centre x of at least 0.
  const int chosen = names.indexOf(effect.isEmpty() ? QString("SmoothMagnify") : effect);
  gallery->SetItemIndex(effect.isEmpty() ? -1 : chosen);
  if (!effect.isEmpty() && center.x() >= 0) follow(float(center.x()), float(center.y()));

  scene.show();
  if (!shot.isEmpty())
    QTimer::singleShot(700, &app, [&] {
      scene.grab().save(shot);
      app.quit();
    });
  const int rc = app.exec();
  // The effects are deleted after the loop returns, before their classes are unregistered and the
  // shader device destroyed.
  for (TvxImageFXEffect* fx : effects) delete fx;
  UnregisterImageFXEffects();
  DestroySceneShaderDevice();
  return rc;
}
