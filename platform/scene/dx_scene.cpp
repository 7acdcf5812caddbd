/*
 * Draws a 3D scene of flat content layers, each a widget tree painted into an image, with docked
 * HUD panels on top, and routes mouse and drop input to the scene's objects. A paint or grab goes
 * through DrawFrame: it collects the visible layers from the object tree, has each repaint its
 * image only when marked dirty, and then either the OpenGL renderer draws them as textured quads
 * into an offscreen framebuffer and reads back the repainted region, or a QPainter maps each image
 * onto its projected quad. Layers and the renderer share a global content generation that tells
 * the texture cache when to upload again. Mouse, wheel and drag events cast a ray from the pixel
 * and go to the nearest hit-testable layer's callbacks.
 */
#include "platform/scene/dx_scene.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <string>

#include "platform/scene/vx_hud.h"

namespace {
// Content generations are unique across layers, so a texture cached for a
// destroyed layer never passes for a new layer's content.
std::atomic<quint64> GContentGeneration{0};

// TvxColor packs ARGB with alpha in the top byte; each colour channel is scaled by alpha. Example:
// 0x80FF0000 gives a = 128/255 ≈ 0.502 and the vector (0.502, 0, 0, 0.502).
QVector4D PremultipliedColor(TvxColor c) {
  const float a = float(c >> 24) / 255.f;
  return QVector4D(float((c >> 16) & 255) / 255.f * a, float((c >> 8) & 255) / 255.f * a,
                   float(c & 255) / 255.f * a, a);
}

// Keys and held buttons fold into one set, so Shift with the left button down gives ssShift |
// ssLeft.
TvxShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TvxShiftState s;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// False for any button other than left, right and middle; `out` is then left untouched and the
// callers drop the event.
bool ButtonOf(Qt::MouseButton b, TvxMouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
  }
}

// Only local files are collected; other URLs are skipped. A null mime gives an empty object.
TvxDragObject DragObjectOf(const QMimeData* mime) {
  TvxDragObject d;
  if (!mime) return d;
  for (const QUrl& u : mime->urls())
    if (u.isLocalFile()) d.Files << u.toLocalFile();
  d.Text = mime->text();
  return d;
}

TdxVector ToVector(const QVector3D& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

// ---------------------------------------------------------------------------
// 3D objects

void TdxPosition::Set(const TdxVector& v) {
  // Every change to a position reaches its owner's Changed, so the scene repaints; FOwner must be
  // set.
  FV = v;
  FOwner->Changed();
}

TdxVisualObject::TdxVisualObject(QObject* parent) : QObject(parent) {}

// Walks up the QObject parents, so an object nested under others still finds its scene; null when
// none is an ancestor, and then changes repaint nothing.
TdxScene* TdxVisualObject::Scene() const {
  for (QObject* o = parent(); o; o = o->parent())
    if (auto* s = qobject_cast<TdxScene*>(o)) return s;
  return nullptr;
}

// Only the direct parent counts; an object whose parent is the scene has none, so its absolute
// matrix is its local one.
TdxVisualObject* TdxVisualObject::ParentObject() const {
  return qobject_cast<TdxVisualObject*>(parent());
}

std::vector<TdxVisualObject*> TdxVisualObject::ChildObjects() const {
  std::vector<TdxVisualObject*> out;
  for (QObject* o : children())
    if (auto* v = qobject_cast<TdxVisualObject*>(o)) out.push_back(v);
  return out;
}

void TdxVisualObject::SetSize(float width, float height, float depth) {
  // Negative sizes become 0 rather than being refused.
  FWidth = std::max(0.f, width);
  FHeight = std::max(0.f, height);
  FDepth = std::max(0.f, depth);
  Changed();
}

void TdxVisualObject::SetVisible(bool on) {
  FVisible = on;
  Changed();
}

void TdxVisualObject::SetOpacity(float v) {
  FOpacity = std::clamp(v, 0.f, 1.f);
  Changed();
}

// QMatrix4x4 post-multiplies, so a point is scaled first, then rotated about X, then Y, then Z
// (degrees), and last moved to the position.
QMatrix4x4 TdxVisualObject::LocalMatrix() const {
  QMatrix4x4 m;
  m.translate(FPosition.X(), FPosition.Y(), FPosition.Z());
  m.rotate(FRotation.Z(), 0, 0, 1);
  m.rotate(FRotation.Y(), 0, 1, 0);
  m.rotate(FRotation.X(), 1, 0, 0);
  m.scale(FScale.X(), FScale.Y(), FScale.Z());
  return m;
}

QMatrix4x4 TdxVisualObject::AbsoluteMatrix() const {
  const TdxVisualObject* p = ParentObject();
  // Parent's absolute matrix times the local one, recursively: a child at (1, 0, 0) under a parent
  // translated by (2, 0, 0) lands at (3, 0, 0).
  return p ? p->AbsoluteMatrix() * LocalMatrix() : LocalMatrix();
}

TdxVector TdxVisualObject::AbsolutePosition() const {
  return ToVector(AbsoluteMatrix().map(QVector3D(0, 0, 0)));
}

void TdxVisualObject::Changed() {
  // Repaints the whole scene widget; content changes use UpdateLayer for a narrower rectangle.
  if (TdxScene* s = Scene()) s->update();
}

// Dummies, like cameras below, are never picked by the mouse.
TdxDummy::TdxDummy(QObject* parent) : TdxVisualObject(parent) { SetHitTest(false); }

TdxCamera::TdxCamera(QObject* parent) : TdxVisualObject(parent) { SetHitTest(false); }

void TdxCamera::SetFieldOfView(float degrees) {
  // Clamped to 1..179 degrees so the perspective projection never degenerates.
  FFov = std::clamp(degrees, 1.f, 179.f);
  Changed();
}

// ---------------------------------------------------------------------------
// Object layer

TdxObjectLayer::TdxObjectLayer(QObject* parent)
    : TdxVisualObject(parent), FContent(std::make_unique<TvxLayout>()) {
  // The content reports its changes to this layer through ContentChanged and EffectsChanged;
  // resizing here gives it the layer's pixel size from the start.
  FContent->SetContentHost(this);
  ResizeContent();
}

TdxObjectLayer::~TdxObjectLayer() {
  // The content (and the effects on it) goes before the layer stops being one.
  FContent.reset();
}

QSize TdxObjectLayer::ContentSize() const {
  // A layer is a flat rectangle in the XZ plane, so its pixels come from width and depth, not
  // height. Example: width 4 and depth 3 at 100 pixels per unit give 400 x 300.
  return QSize(qRound(Width() * FPixelsPerUnit), qRound(Depth() * FPixelsPerUnit));
}

void TdxObjectLayer::SetPixelsPerUnit(float v) {
  // The floor keeps the scale positive, so content size never turns negative.
  FPixelsPerUnit = std::max(0.01f, v);
  ResizeContent();
}

void TdxObjectLayer::SetSize(float width, float height, float depth) {
  TdxVisualObject::SetSize(width, height, depth);
  ResizeContent();
}

void TdxObjectLayer::ResizeContent() {
  // Does nothing once the content has been released in the destructor.
  if (!FContent) return;
  const QSize s = ContentSize();
  FContent->SetBounds(0, 0, float(s.width()), float(s.height()));
  ContentChanged();
}

void TdxObjectLayer::SetModulationColor(TvxColor c) {
  FModulation = c;
  Changed();
}

void TdxObjectLayer::SetTwoSide(bool on) {
  FTwoSide = on;
  Changed();
}

void TdxObjectLayer::SetLighting(bool on) {
  FLighting = on;
  Changed();
}

void TdxObjectLayer::ContentChanged() {
  // The next PaintContent repaints the whole image, overlay included.
  FContentDirty = true;
  // Only the layer's own pixels change: the HUD elsewhere is not repainted.
  if (TdxScene* s = Scene()) s->UpdateLayer(this);
}

void TdxObjectLayer::EffectsChanged(TvxControl* control) {
  // The cheap path needs all of: the last paint was in overlay mode, the content is otherwise
  // clean, and the change comes from the control owning the placed overlay; then only the overlay
  // is refreshed. Anything else repaints the whole content.
  if (!FOverlayMode || FContentDirty || control != FOverlayOwner) return ContentChanged();
  FOverlayDirty = true;
  if (TdxScene* s = Scene()) s->UpdateLayer(this);
}

bool TdxObjectLayer::TakesOverlay(const TvxControl* control) const {
  // An overlay is taken only while painting, in overlay mode, and from the widget painted last,
  // since the overlay is composited over the whole content and nothing painted after it may end up
  // beneath it.
  return FPainting && FOverlayMode && control == FLastPainted;
}

void TdxObjectLayer::PlaceOverlay(TvxControl* control, const TvxOverlay& overlay) {
  // Called by the control during a paint; the owner is kept so EffectsChanged can recognise its
  // later updates.
  FOverlayOwner = control;
  FOverlay = overlay;
}

// Effects are painted into the image itself; switching between this and the overlay mode forces a
// full repaint in PaintContent.
const QImage& TdxObjectLayer::RenderContent() { return PaintContent(false); }

const QImage& TdxObjectLayer::RenderContentUnderOverlay() { return PaintContent(true); }

namespace {
// True only when every 32-bit pixel is 0; stops at the first row holding any other pixel. The rows
// are read as 32-bit words, which holds for the ARGB32 premultiplied images PaintContent makes.
bool IsTransparent(const QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    if (std::any_of(row, row + img.width(), [](uint32_t p) { return p != 0; })) return false;
  }
  return true;
}

// The widget painted last when `w` is painted with its children (see
// TvxControl::PaintTo); a control with effects paints its children into its
// own result.
const QWidget* LastPainted(const QWidget* w) {
  // A widget that is not a TvxControl, or a control with enabled effects, counts as painted last
  // itself; otherwise the search descends into the last visible child. Example: a layout with
  // visible children A then B, B childless, gives B.
  const auto* c = qobject_cast<const TvxControl*>(w);
  if (!c || !c->EnabledEffects().empty()) return w;
  const QWidget* last = w;
  for (QObject* o : w->children())
    if (auto* child = qobject_cast<QWidget*>(o); child && child->isVisibleTo(w))
      last = LastPainted(child);
  return last;
}
}  // namespace

void TdxObjectLayer::RefreshOverlay() {
  // Cleared first so a change arriving during the refresh marks it dirty again.
  FOverlayDirty = false;
  FPainting = true;
  // The owner reruns its effect into the stored result with FPainting set; with no owner, or when
  // the owner reports that the result no longer fits, the whole content is repainted on the next
  // call.
  const bool fits = FOverlayOwner && FOverlayOwner->RefreshOverlay(FOverlay.Result);
  FPainting = false;
  if (!fits) FContentDirty = true;
}

const QImage& TdxObjectLayer::PaintContent(bool overlay) {
  // The two modes paint different pixels (effects inside the image or left to the renderer), so a
  // switch invalidates the image.
  if (overlay != FOverlayMode) {
    FOverlayMode = overlay;
    FContentDirty = true;
  }
  // An overlay-only refresh happens only on clean content; if it fails it marks the content dirty
  // and the full repaint below follows.
  if (!FContentDirty && FOverlayDirty) RefreshOverlay();
  if (!FContentDirty) return FImage;
  const QSize s = ContentSize();
  // Reallocated only when the size changes; an empty size leaves a null image, which is not
  // painted but still gets a new generation.
  if (FImage.size() != s) FImage = QImage(s, QImage::Format_ARGB32_Premultiplied);
  FContentDirty = false;  // before painting: an effect may ask again while it runs
  FOverlayDirty = false;
  // Cleared so only a control that places an overlay during this paint owns it.
  FOverlayOwner = nullptr;
  // Computed only in overlay mode; TakesOverlay compares against it.
  FLastPainted = overlay ? LastPainted(FContent.get()) : nullptr;
  if (!FImage.isNull()) {
    // The painter draws over whatever is there, so earlier pixels are wiped first.
    FImage.fill(Qt::transparent);
    QPainter p(&FImage);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    FPainting = true;
    FContent->PaintTo(p, true);
    FPainting = false;
  }
  // Lets the renderer pick the overlay-only program when the placed overlay sits over content that
  // painted nothing.
  FContentEmpty = overlay && FOverlayOwner && IsTransparent(FImage);
  // A fresh number on every repaint tells the texture cache to upload this image again.
  FGeneration = ++GContentGeneration;
  return FImage;
}

// ---------------------------------------------------------------------------
// HUD layer

TdxGUIObjectLayer::TdxGUIObjectLayer(TdxScene* scene, TvxAlign align, float width, float height)
    : QWidget(scene),
      FScene(scene),
      FRoot(new TvxLayout(this)),
      FAlign(align),
      FWanted(width, height),
      FDockOrder(scene ? scene->FHudCounter++ : 0) {
  // HUD panels take their style sheet and font from vxHud; each new panel's dock order is the
  // scene's next counter, so by default panels dock in creation order.
  setStyleSheet(vxHud::StyleSheet());
  setFont(vxHud::Font());
  FRoot->SetBounds(0, 0, width, height);
  // Shown unless hidden, also when made after the scene is on screen.
  show();
  // The dock is recomputed so the new panel gets its place at once.
  if (FScene) FScene->RealignHud();
}

void TdxGUIObjectLayer::SetAlign(TvxAlign align) {
  FAlign = align;
  if (FScene) FScene->RealignHud();
}

void TdxGUIObjectLayer::SetWantedSize(float width, float height) {
  FWanted = QSizeF(width, height);
  if (FScene) FScene->RealignHud();
}

void TdxGUIObjectLayer::SetDockOrder(int order) {
  FDockOrder = order;
  if (FScene) FScene->RealignHud();
}

bool TdxGUIObjectLayer::event(QEvent* e) {
  const bool r = QWidget::event(e);
  // The dock items carry each panel's visibility, so showing or hiding one makes the dock lay the
  // panels out again.
  if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && FScene)
    FScene->RealignHud();
  return r;
}

void TdxGUIObjectLayer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Only the panel's background; the root layout's children paint over it.
  p.fillRect(rect(), vxHud::Panel());
}

void TdxGUIObjectLayer::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The root layout follows the geometry RealignHud gives this panel.
  FRoot->SetBounds(0, 0, float(width()), float(height()));
}

// ---------------------------------------------------------------------------
// Renderer (OpenGL 3.3 core)

struct TdxScene::TRenderer {
  // A framebuffer with colour and depth renderbuffers; Samples 0 means single-sampled, and Fbo 0
  // means none exists.
  struct TTarget {
    GLuint Fbo = 0, Color = 0, Depth = 0;
    QSize Size;
    int Samples = 0;
  };
  // Null before Init and after Release; Release checks it.
  QOpenGLFunctions_3_3_Core* F = nullptr;
  // The layer program in its forms: the content alone, the content under an
  // overlay, and an overlay alone (over a content with nothing painted).
  enum TKind { kContent, kContentAndOverlay, kOverlay, kKinds };
  struct TProgram {
    GLuint Id = 0;
    GLint Mvp = -1, Size = -1, Modulation = -1, Tex = -1, Fx = -1, FxRect = -1, FxOpacity = -1;
  };
  // One program per TKind, indexed by it.
  TProgram Programs[kKinds];
  GLuint Vao = 0, Vbo = 0;
  // Generation and Size record what was last uploaded, so an unchanged image is not uploaded
  // again.
  struct TTexture {
    GLuint Id = 0;
    QSize Size;
    quint64 Generation = 0;
  };
  // Each layer's content, and its overlay where that is a bitmap.
  std::map<const TdxObjectLayer*, TTexture> Textures, OverlayTextures;
  // The frame's target, read back after each frame.
  TTarget Frame;
  // Multisampled target, resolved into Frame.
  TTarget Ms;
  // The driver's GL_MAX_SAMPLES, set to 0 once a multisampled target is refused so later frames do
  // not retry.
  int MaxSamples = 0;

  bool Init(QOpenGLFunctions_3_3_Core* f);
  void Release();
  GLuint Compile(GLenum kind, const char* src);
  bool Link(TProgram& p, GLuint vs, TKind kind);
  bool MakeTarget(TTarget& t, const QSize& size, int samples);
  void ReleaseTarget(TTarget& t);
  int PrepareTarget(const QSize& size, int samples);
  // Draws the frame of `size`, only the pixels of `dirty` (frame rows top first).
  void Draw(TdxScene& scene, const std::vector<TdxObjectLayer*>& layers, const QSize& size,
            const QRect& dirty);
  // Binds the layer's texture from the cache, uploading `img` when its
  // generation is new; moves the entry into `kept`.
  void BindCached(std::map<const TdxObjectLayer*, TTexture>& cache,
                  std::map<const TdxObjectLayer*, TTexture>& kept, const TdxObjectLayer* layer,
                  const QImage& img, quint64 generation);
  // The program for the layer, with unit 1 and the overlay's uniforms set.
  const TProgram& UseProgramFor(const TdxObjectLayer& layer, const QSize& content,
                                std::map<const TdxObjectLayer*, TTexture>& kept);
  // Reads the pixels of `dirty` back into the same place of `into`.
  void ReadFrame(QImage& into, const QRect& dirty);
};

namespace {
// Corner (0, 0) maps to (-w/2, 0, +d/2), the content's top-left, which LayerContentPoint and
// LayerRect assume too.
const char kLayerVertex[] = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uMvp;
uniform vec2 uSize;
out vec2 vUv;
void main() {
  // Corner (u, v) of the content: u to +X, v down from +Z.
  vUv = aCorner;
  vec3 p = vec3((aCorner.x - 0.5) * uSize.x, 0.0, (0.5 - aCorner.y) * uSize.y);
  gl_Position = uMvp * vec4(p, 1.0);
}
)";

// After "#version 330 core" and the defines of the program's form. A
// software rasterizer pays for every texture a program names, taken or not.
const char kLayerFragment[] = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform sampler2D uFx;
uniform vec4 uFxRect;     // the overlay's place in the content (origin, size in uv)
uniform float uFxOpacity;
uniform vec4 uModulation;
out vec4 fragColor;
void main() {
  vec4 c = vec4(0.0);
#ifdef CONTENT
  c = texture(uTex, vUv);
#endif
#ifdef OVERLAY
  vec2 f = (vUv - uFxRect.xy) / uFxRect.zw;
  // Half a texel round the result, where a texture clamped at its edges would
  // still give its border; sampled off the edges (the texture may wrap around).
  vec2 edge = 0.5 / vec2(textureSize(uFx, 0));
  if (all(greaterThanEqual(f, -edge)) && all(lessThanEqual(f, 1.0 + edge))) {
    vec4 fx = texture(uFx, clamp(f, edge, 1.0 - edge)) * uFxOpacity;
    c = fx + c * (1.0 - fx.a);
  }
#endif
  // Premultiplied content times a premultiplied modulation (tint, light, opacity).
  fragColor = c * uModulation;
}
)";

// Indexed by TKind, so the order must match the enum; each form starts with #version because it
// must be the source's first line.
const char* const kLayerForms[] = {"#version 330 core\n#define CONTENT\n",
                                   "#version 330 core\n#define CONTENT\n#define OVERLAY\n",
                                   "#version 330 core\n#define OVERLAY\n"};
}  // namespace

// Returns 0 on a failed compile, with the shader deleted and no log kept.
GLuint TdxScene::TRenderer::Compile(GLenum kind, const char* src) {
  GLuint s = F->glCreateShader(kind);
  F->glShaderSource(s, 1, &src, nullptr);
  F->glCompileShader(s);
  GLint ok = 0;
  F->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  F->glDeleteShader(s);
  return 0;
}

bool TdxScene::TRenderer::Link(TProgram& p, GLuint vs, TKind kind) {
  // The fragment source is the form's prefix followed by the shared body.
  const std::string text = std::string(kLayerForms[kind]) + kLayerFragment;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, text.c_str());
  if (fs) {
    p.Id = F->glCreateProgram();
    F->glAttachShader(p.Id, vs);
    F->glAttachShader(p.Id, fs);
    F->glLinkProgram(p.Id);
    // A shader attached to a program is only flagged for deletion in OpenGL, so the linked program
    // keeps it.
    F->glDeleteShader(fs);
    GLint ok = 0;
    F->glGetProgramiv(p.Id, GL_LINK_STATUS, &ok);
    if (!ok) {
      F->glDeleteProgram(p.Id);
      p.Id = 0;
    }
  }
  if (!p.Id) return false;
  // Uniforms a form does not use are dropped by the compiler and get -1; OpenGL ignores glUniform
  // calls at location -1.
  p.Mvp = F->glGetUniformLocation(p.Id, "uMvp");
  p.Size = F->glGetUniformLocation(p.Id, "uSize");
  p.Modulation = F->glGetUniformLocation(p.Id, "uModulation");
  p.Tex = F->glGetUniformLocation(p.Id, "uTex");
  p.Fx = F->glGetUniformLocation(p.Id, "uFx");
  p.FxRect = F->glGetUniformLocation(p.Id, "uFxRect");
  p.FxOpacity = F->glGetUniformLocation(p.Id, "uFxOpacity");
  // The samplers are fixed to units 0 (content) and 1 (overlay) once here; Draw and UseProgramFor
  // bind textures to those units.
  F->glUseProgram(p.Id);
  F->glUniform1i(p.Tex, 0);
  F->glUniform1i(p.Fx, 1);
  F->glUseProgram(0);
  return true;
}

bool TdxScene::TRenderer::Init(QOpenGLFunctions_3_3_Core* f) {
  F = f;
  const GLuint vs = Compile(GL_VERTEX_SHADER, kLayerVertex);
  bool linked = vs != 0;
  // All three forms share one vertex shader; the loop stops at the first failure, and InitGL then
  // drops the context so the painter draws.
  for (int k = 0; k < kKinds && linked; ++k) linked = Link(Programs[k], vs, TKind(k));
  if (vs) F->glDeleteShader(vs);
  if (!linked) return false;
  // Two triangles, counter-clockwise as seen from the front (-Y).
  static const float kCorners[12] = {0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0};
  F->glGenVertexArrays(1, &Vao);
  F->glBindVertexArray(Vao);
  F->glGenBuffers(1, &Vbo);
  F->glBindBuffer(GL_ARRAY_BUFFER, Vbo);
  F->glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
  F->glEnableVertexAttribArray(0);
  F->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  F->glBindVertexArray(0);
  // Read once; PrepareTarget clamps requested samples to it.
  F->glGetIntegerv(GL_MAX_SAMPLES, &MaxSamples);
  return true;
}

void TdxScene::TRenderer::ReleaseTarget(TTarget& t) {
  if (t.Fbo) F->glDeleteFramebuffers(1, &t.Fbo);
  if (t.Color) F->glDeleteRenderbuffers(1, &t.Color);
  if (t.Depth) F->glDeleteRenderbuffers(1, &t.Depth);
  // Reset to zeros so MakeTarget builds anew on the next call.
  t = TTarget();
}

// Needs the context current (ReleaseGL makes it so); a second call does nothing since F is
// cleared.
void TdxScene::TRenderer::Release() {
  if (!F) return;
  for (auto* cache : {&Textures, &OverlayTextures}) {
    for (auto& [layer, t] : *cache) F->glDeleteTextures(1, &t.Id);
    cache->clear();
  }
  ReleaseTarget(Ms);
  ReleaseTarget(Frame);
  if (Vbo) F->glDeleteBuffers(1, &Vbo);
  if (Vao) F->glDeleteVertexArrays(1, &Vao);
  for (TProgram& p : Programs) {
    if (p.Id) F->glDeleteProgram(p.Id);
    p = TProgram();
  }
  Vbo = Vao = 0;
  F = nullptr;
}

// A colour and depth target of `size` (multisampled when samples > 1), left
// bound; false when the driver refuses it.
bool TdxScene::TRenderer::MakeTarget(TTarget& t, const QSize& size, int samples) {
  // An existing target of the same size and samples is only bound again.
  if (t.Fbo && t.Size == size && t.Samples == samples) {
    F->glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
    return true;
  }
  ReleaseTarget(t);
  F->glGenFramebuffers(1, &t.Fbo);
  F->glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
  F->glGenRenderbuffers(1, &t.Color);
  F->glBindRenderbuffer(GL_RENDERBUFFER, t.Color);
  // Zero samples gives ordinary single-sampled storage, so the same code builds Frame.
  F->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.width(), size.height());
  F->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.Color);
  F->glGenRenderbuffers(1, &t.Depth);
  F->glBindRenderbuffer(GL_RENDERBUFFER, t.Depth);
  F->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.width(),
                                      size.height());
  F->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.Depth);
  t.Size = size;
  t.Samples = samples;
  if (F->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  // An incomplete framebuffer is freed, leaving the target empty.
  ReleaseTarget(t);
  return false;
}

// Binds the framebuffer to draw into: a multisampled one when asked for and
// possible, else the frame's own. Returns the samples in use, -1 when no
// target can be made.
int TdxScene::TRenderer::PrepareTarget(const QSize& size, int samples) {
  // Example: high quality asks for 4; with a driver maximum of 8 a 4-sample target is made beside
  // Frame; with a maximum of 0 the frame is drawn directly.
  samples = std::min(samples, MaxSamples);
  const bool frameOk = MakeTarget(Frame, size, 0);
  if (samples <= 1 || !frameOk) {
    // Ms is freed when not multisampling, since Draw resolves from it whenever it exists.
    ReleaseTarget(Ms);
    if (frameOk) F->glBindFramebuffer(GL_FRAMEBUFFER, Frame.Fbo);
    return frameOk ? 0 : -1;
  }
  // MakeTarget leaves Ms bound, so drawing goes to it and Draw resolves it into Frame.
  if (MakeTarget(Ms, size, samples)) return samples;
  // The driver refuses this many samples: draw without.
  MaxSamples = 0;
  F->glBindFramebuffer(GL_FRAMEBUFFER, Frame.Fbo);
  return 0;
}

// Reads the last frame back, top row first (frames are drawn upside down).
void TdxScene::TRenderer::ReadFrame(QImage& into, const QRect& dirty) {
  // The image is reallocated only on a size or format change; otherwise pixels outside `dirty`
  // keep the earlier frame's values, which is why only `dirty` is read.
  const QSize size = Frame.Size;
  if (into.size() != size || into.format() != QImage::Format_ARGB32_Premultiplied)
    into = QImage(size, QImage::Format_ARGB32_Premultiplied);
  const QRect r = dirty & QRect(QPoint(0, 0), size);
  F->glBindFramebuffer(GL_READ_FRAMEBUFFER, Frame.Fbo);
  F->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // The row length in pixels equals the image's stride, so OpenGL writes the rectangle straight
  // into its place among the image's rows; because frames are drawn flipped, OpenGL row y is image
  // row y.
  F->glPixelStorei(GL_PACK_ROW_LENGTH, int(into.bytesPerLine() / 4));
  if (!r.isEmpty())
    F->glReadPixels(r.x(), r.y(), r.width(), r.height(), GL_BGRA, GL_UNSIGNED_BYTE,
                    into.scanLine(r.y()) + r.x() * 4);
  F->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  F->glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void TdxScene::TRenderer::Draw(TdxScene& scene, const std::vector<TdxObjectLayer*>& layers,
                              const QSize& size, const QRect& dirty) {
  // Negative samples mean no target could be made; FSamples then reports 0.
  const int samples = PrepareTarget(size, WantedSamples(scene.FQuality));
  scene.FSamples = std::max(samples, 0);
  if (samples < 0) return;

  F->glViewport(0, 0, size.width(), size.height());
  // Rows are flipped (see below), so the scissor's rows are the frame's. A
  // whole frame goes without: a software rasterizer clears it faster so.
  if (dirty != QRect(QPoint(0, 0), size)) {
    F->glEnable(GL_SCISSOR_TEST);
    F->glScissor(dirty.x(), dirty.y(), dirty.width(), dirty.height());
  }
  // The fill is premultiplied to match the premultiplied blending below.
  const QVector4D fill = PremultipliedColor(scene.FFill);
  F->glClearColor(fill.x(), fill.y(), fill.z(), fill.w());
  F->glClearDepth(1.0);
  F->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  F->glEnable(GL_DEPTH_TEST);
  // LEQUAL lets a later layer at the same depth still pass.
  F->glDepthFunc(GL_LEQUAL);
  F->glEnable(GL_BLEND);
  // ONE, ONE_MINUS_SRC_ALPHA is source-over for premultiplied colours.
  F->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Drawn upside down so the read-back rows come top row first: the flip
  // turns the winding of front faces too.
  F->glFrontFace(GL_CW);
  F->glBindVertexArray(Vao);

  QMatrix4x4 flip;
  flip.scale(1, -1, 1);
  // The flip is applied last, negating clip-space Y.
  const QMatrix4x4 viewProj = flip * scene.ProjectionMatrix() * scene.ViewMatrix();
  const QVector4D ambient = PremultipliedColor(scene.FAmbient);
  // Textures used this frame move into these maps; what remains in the caches afterwards belongs
  // to layers not drawn and is deleted.
  std::map<const TdxObjectLayer*, TTexture> kept, keptOverlays;
  for (TdxObjectLayer* layer : layers) {
    // DrawFrame has already rendered the content, so this returns the cached image unless
    // something changed since.
    const QImage& img = layer->RenderContentUnderOverlay();
    if (img.isNull()) continue;
    const TProgram& p = UseProgramFor(*layer, img.size(), keptOverlays);
    F->glActiveTexture(GL_TEXTURE0);
    // The overlay-only form has no content sampler (Tex is -1), so its content texture is neither
    // bound nor kept.
    if (p.Tex >= 0) BindCached(Textures, kept, layer, img, layer->ContentGeneration());

    // Example: an opaque white modulation at opacity 0.5 gives (0.5, 0.5, 0.5, 0.5), halving every
    // premultiplied pixel; lighting then scales the colour channels by the ambient colour and
    // keeps alpha.
    QVector4D mod = PremultipliedColor(layer->ModulationColor()) * layer->Opacity();
    if (layer->Lighting()) mod = QVector4D(mod.x() * ambient.x(), mod.y() * ambient.y(),
                                           mod.z() * ambient.z(), mod.w());
    // One-sided layers cull back faces; with GL_CW set above, that matches the flipped winding.
    if (layer->TwoSide())
      F->glDisable(GL_CULL_FACE);
    else {
      F->glEnable(GL_CULL_FACE);
      F->glCullFace(GL_BACK);
    }
    const QMatrix4x4 mvp = viewProj * layer->AbsoluteMatrix();
    F->glUniformMatrix4fv(p.Mvp, 1, GL_FALSE, mvp.constData());
    // The quad spans width along X and depth along Z in world units.
    F->glUniform2f(p.Size, layer->Width(), layer->Depth());
    F->glUniform4f(p.Modulation, mod.x(), mod.y(), mod.z(), mod.w());
    F->glDrawArrays(GL_TRIANGLES, 0, 6);
  }
  // Textures of layers not drawn this frame are dropped.
  for (auto& [layer, t] : Textures) F->glDeleteTextures(1, &t.Id);
  for (auto& [layer, t] : OverlayTextures) F->glDeleteTextures(1, &t.Id);
  Textures.swap(kept);
  OverlayTextures.swap(keptOverlays);
  // Unit 1 is unbound so an effect's texture is not left bound to this context.
  F->glActiveTexture(GL_TEXTURE1);
  F->glBindTexture(GL_TEXTURE_2D, 0);
  F->glActiveTexture(GL_TEXTURE0);

  F->glBindVertexArray(0);
  F->glUseProgram(0);
  F->glDisable(GL_CULL_FACE);
  F->glDisable(GL_DEPTH_TEST);
  F->glDisable(GL_BLEND);
  if (Ms.Fbo) {
    F->glBindFramebuffer(GL_READ_FRAMEBUFFER, Ms.Fbo);
    F->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Frame.Fbo);
    // Only the dirty region is resolved; blit ends are exclusive and QRect::right() is x + width -
    // 1. Example: dirty at x 10, width 30 gives right() 39 and a blit end of 40.
    F->glBlitFramebuffer(dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1,
                         dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  F->glDisable(GL_SCISSOR_TEST);
}

void TdxScene::TRenderer::BindCached(std::map<const TdxObjectLayer*, TTexture>& cache,
                                     std::map<const TdxObjectLayer*, TTexture>& kept,
                                     const TdxObjectLayer* layer, const QImage& img,
                                     quint64 generation) {
  // The entry moves from the cache into `kept`, so a layer drawn twice in a frame would reuse it.
  TTexture t;
  if (auto it = cache.find(layer); it != cache.end()) {
    t = it->second;
    cache.erase(it);
  }
  if (!t.Id) {
    F->glGenTextures(1, &t.Id);
    F->glBindTexture(GL_TEXTURE_2D, t.Id);
    F->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    F->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    F->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    F->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A single level makes the texture complete without mipmaps, as GL_LINEAR filtering needs.
    F->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  F->glBindTexture(GL_TEXTURE_2D, t.Id);
  if (t.Generation != generation || t.Size != img.size()) {
    F->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length in pixels absorbs any padding at the end of each image row.
    F->glPixelStorei(GL_UNPACK_ROW_LENGTH, img.bytesPerLine() / 4);
    // A size change reallocates the storage; otherwise the existing storage is overwritten in
    // place.
    if (t.Size != img.size())
      F->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_BGRA,
                      GL_UNSIGNED_BYTE, img.constBits());
    else
      F->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width(), img.height(), GL_BGRA,
                         GL_UNSIGNED_BYTE, img.constBits());
    F->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    t.Size = img.size();
    t.Generation = generation;
  }
  kept[layer] = t;
}

// The overlay is the effect's own texture, or its bitmap uploaded once per
// new result.
const TdxScene::TRenderer::TProgram& TdxScene::TRenderer::UseProgramFor(
    const TdxObjectLayer& layer, const QSize& content,
    std::map<const TdxObjectLayer*, TTexture>& kept) {
  // The overlay is drawn only when it has a size, a texture or bitmap, some opacity, and the
  // content is not empty; otherwise the content-only form is used.
  const TvxOverlay* o = layer.Overlay();
  const TvxEffectResult* r = o ? &o->Result : nullptr;
  const bool shown = r && r->Width > 0 && r->Height > 0 && (r->Texture || r->Bitmap) &&
                     o->Opacity > 0 && !content.isEmpty();
  const TProgram& p = Programs[!shown ? kContent : layer.ContentEmpty() ? kOverlay : kContentAndOverlay];
  F->glUseProgram(p.Id);
  if (!shown) return p;
  F->glUniform1f(p.FxOpacity, o->Opacity);
  F->glActiveTexture(GL_TEXTURE1);
  // An effect's texture is bound directly and never cached or deleted here; a bitmap goes through
  // the overlay cache, keyed by the bitmap's version.
  if (r->Texture)
    F->glBindTexture(GL_TEXTURE_2D, r->Texture);
  else
    BindCached(OverlayTextures, kept, &layer, r->Bitmap->ConstImage(), r->Bitmap->Version());
  F->glActiveTexture(GL_TEXTURE0);
  // The overlay's rectangle in uv units. Example: content 400 x 300 with the overlay at (100, 50),
  // 200 x 150, gives (0.25, 0.1667, 0.5, 0.5).
  const float w = float(content.width()), h = float(content.height());
  F->glUniform4f(p.FxRect, float(o->Rect.x()) / w, float(o->Rect.y()) / h,
                 float(o->Rect.width()) / w, float(o->Rect.height()) / h);
  return p;
}

// ---------------------------------------------------------------------------
// Scene

TdxScene::TdxScene(QWidget* parent) : QWidget(parent), FRenderer(std::make_unique<TRenderer>()) {
  setAcceptDrops(true);
  // Tracking makes moves without a pressed button reach OnMouseMove too.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Every frame covers the whole scene.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // When OpenGL cannot be set up here, the scene falls back to painter drawing.
  InitGL();
}

TdxScene::~TdxScene() { ReleaseGL(); }

void TdxScene::ReleaseGL() {
  if (!FContext) return;
  // GL objects can be deleted only with the context current; if makeCurrent fails they are left to
  // the context's own destruction.
  if (FContext->makeCurrent(FSurface.get())) FRenderer->Release();
  FContext->doneCurrent();
  FContext.reset();
  FSurface.reset();
  FGLReady = false;
}

void TdxScene::SetFill(TvxColor c) {
  FFill = c;
  update();
}

void TdxScene::SetAmbient(TvxColor c) {
  FAmbient = c;
  update();
}

// Low quality draws without multisampling, high asks 4 samples and super-high 8.
int TdxScene::WantedSamples(TdxQuality q) {
  switch (q) {
    case dxHighQuality: return 4;
    case dxSuperHighQuality: return 8;
    case dxLowQuality: break;
  }
  return 0;
}

void TdxScene::SetQuality(TdxQuality q) {
  // Values outside the enum's range are ignored.
  if (q < dxLowQuality || q > dxSuperHighQuality) return;
  FQuality = q;
  update();
}

void TdxScene::SetCamera(TdxCamera* camera) {
  FCamera = camera;
  update();
}

void TdxScene::SetPainterRendering(bool on) {
  FPainterOnly = on;
  update();
}

TdxVisualObject* TdxScene::Root() const {
  // The first visual object among the scene's children, in child order; PickObject falls back to
  // it.
  for (QObject* o : children())
    if (auto* v = qobject_cast<TdxVisualObject*>(o)) return v;
  return nullptr;
}

std::vector<TdxVisualObject*> TdxScene::RootObjects() const {
  std::vector<TdxVisualObject*> out;
  for (QObject* o : children())
    if (auto* v = qobject_cast<TdxVisualObject*>(o)) out.push_back(v);
  return out;
}

std::vector<TdxGUIObjectLayer*> TdxScene::HudLayers() const {
  std::vector<TdxGUIObjectLayer*> out;
  for (QObject* o : children())
    if (auto* l = qobject_cast<TdxGUIObjectLayer*>(o)) out.push_back(l);
  // The stable sort keeps child order among panels with equal dock order.
  std::stable_sort(out.begin(), out.end(), [](const TdxGUIObjectLayer* a, const TdxGUIObjectLayer* b) {
    return a->DockOrder() < b->DockOrder();
  });
  return out;
}

void TdxScene::RealignHud() {
  const std::vector<TdxGUIObjectLayer*> layers = HudLayers();
  std::vector<TvxDockItem> items;
  for (TdxGUIObjectLayer* l : layers)
    items.push_back({l->Align(), QRectF(QPointF(0, 0), l->WantedSize()), l->isVisibleTo(this)});
  // vxDock fills in each item's rectangle within the scene; only visible panels are moved to
  // theirs.
  vxDock(QRectF(0, 0, width(), height()), items);
  for (size_t i = 0; i < layers.size(); ++i)
    if (items[i].Visible) layers[i]->setGeometry(items[i].Rect.toRect());
}

QRect TdxScene::LayerRect(const TdxObjectLayer* layer) const {
  // Projects the four content corners into widget pixels and bounds them.
  const QMatrix4x4 m = layer->AbsoluteMatrix();
  const float hw = layer->Width() / 2, hd = layer->Depth() / 2;
  QPolygonF corners;
  for (const QVector3D& c : {QVector3D(-hw, 0, hd), QVector3D(hw, 0, hd), QVector3D(hw, 0, -hd),
                             QVector3D(-hw, 0, -hd)}) {
    const QVector3D w = m.map(c);
    QPointF px;
    // A corner at or behind the camera cannot be projected, so the whole widget is repainted.
    if (!Project({w.x(), w.y(), w.z()}, px)) return rect();
    corners << px;
  }
  // A margin for filtering and multisampled edges.
  return corners.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2) & rect();
}

void TdxScene::UpdateLayer(const TdxObjectLayer* layer) {
  // A hidden layer or hidden scene gets a plain repaint of the whole widget.
  if (!layer->Visible() || !isVisible()) return update();
  update(LayerRect(layer));
}

void TdxScene::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  RealignHud();
}

QMatrix4x4 TdxScene::ViewMatrix() const {
  // Camera space (X right, Y forward, Z up) to GL eye space (X right, Y up, -Z forward).
  const QMatrix4x4 toEye(1, 0, 0, 0,  //
                         0, 0, 1, 0,  //
                         0, -1, 0, 0,  //
                         0, 0, 0, 1);
  QMatrix4x4 cam;
  if (FCamera)
    cam = FCamera->AbsoluteMatrix();
  else
    cam.translate(0, -14, 0);
  return toEye * cam.inverted();
}

QMatrix4x4 TdxScene::ProjectionMatrix() const {
  QMatrix4x4 p;
  // The floor of 1 keeps the aspect finite for a widget with no size; near and far planes are 0.1
  // and 1000 units.
  const float aspect = float(std::max(1, width())) / float(std::max(1, height()));
  p.perspective(FCamera ? FCamera->FieldOfView() : 45.f, aspect, 0.1f, 1000.f);
  return p;
}

bool TdxScene::Project(const TdxVector& world, QPointF& pixel) const {
  const QVector4D clip = ProjectionMatrix() * ViewMatrix() * QVector4D(world.X, world.Y, world.Z, 1);
  // A clip W near zero or below means the point is at or behind the camera.
  if (clip.w() <= 1e-6f) return false;
  const float x = clip.x() / clip.w(), y = clip.y() / clip.w();
  // Normalised coordinates to widget pixels with Y flipped. Example: (0, 0) on an 800 x 600 widget
  // gives (400, 300).
  pixel = QPointF((x + 1) / 2 * width(), (1 - y) / 2 * height());
  return true;
}

// Unprojects the pixel at the near (-1) and far (+1) depth; pixel (0, 0) becomes normalised (-1,
// 1), the top-left.
void TdxScene::PixelRay(const QPointF& pixel, TdxVector& rayPos, TdxVector& rayDir) const {
  const QMatrix4x4 inv = (ProjectionMatrix() * ViewMatrix()).inverted();
  const float x = float(2 * pixel.x() / std::max(1, width()) - 1);
  const float y = float(1 - 2 * pixel.y() / std::max(1, height()));
  const QVector3D nearP = inv.map(QVector3D(x, y, -1));
  const QVector3D farP = inv.map(QVector3D(x, y, 1));
  QMatrix4x4 cam;
  if (FCamera) cam = FCamera->AbsoluteMatrix();
  // The ray starts at the camera's position, or at the near-plane point when there is no camera.
  rayPos = FCamera ? ToVector(cam.map(QVector3D(0, 0, 0))) : ToVector(nearP);
  rayDir = ToVector((farP - nearP).normalized());
}

bool TdxScene::LayerContentPoint(const TdxObjectLayer& layer, const QPointF& pixel, QPointF& content) const {
  bool invertible = false;
  // Works in the layer's local space, where its content is the plane y = 0.
  const QMatrix4x4 inv = layer.AbsoluteMatrix().inverted(&invertible);
  if (!invertible) return false;  // flattened by a scale of 0
  TdxVector pos, dir;
  PixelRay(pixel, pos, dir);
  const QVector3D p = inv.map(QVector3D(pos.X, pos.Y, pos.Z));
  const QVector3D d = inv.mapVector(QVector3D(dir.X, dir.Y, dir.Z));
  if (std::fabs(d.y()) < 1e-9f) return false;  // edge-on
  // Distance along the local ray to that plane: p.y + t * d.y = 0.
  const float t = -p.y() / d.y();
  if (t <= 0) return false;  // behind the camera
  const QVector3D hit = p + d * t;
  const float hw = layer.Width() / 2, hd = layer.Depth() / 2;
  if (std::fabs(hit.x()) > hw || std::fabs(hit.z()) > hd) return false;
  // The content's top-left corner is at (-Width/2, 0, +Depth/2).
  content = QPointF((hit.x() + hw) * layer.PixelsPerUnit(), (hd - hit.z()) * layer.PixelsPerUnit());
  return true;
}

void TdxScene::CollectLayers(TdxVisualObject* obj, std::vector<TdxObjectLayer*>& out) const {
  // A hidden object hides its whole subtree; the walk is depth-first with parents before children,
  // which is also the draw order.
  if (!obj->Visible()) return;
  if (auto* l = qobject_cast<TdxObjectLayer*>(obj)) out.push_back(l);
  for (TdxVisualObject* c : obj->ChildObjects()) CollectLayers(c, out);
}

TdxVisualObject* TdxScene::PickObject(const QPointF& pixel) const {
  std::vector<TdxObjectLayer*> layers;
  for (TdxVisualObject* r : RootObjects()) CollectLayers(r, layers);
  TdxVector pos, dir;
  PixelRay(pixel, pos, dir);
  TdxVisualObject* best = nullptr;
  float bestT = 0;
  for (TdxObjectLayer* l : layers) {
    if (!l->HitTest()) continue;
    bool invertible = false;
    const QMatrix4x4 inv = l->AbsoluteMatrix().inverted(&invertible);
    if (!invertible) continue;
    const QVector3D p = inv.map(QVector3D(pos.X, pos.Y, pos.Z));
    const QVector3D d = inv.mapVector(QVector3D(dir.X, dir.Y, dir.Z));
    if (std::fabs(d.y()) < 1e-9f) continue;
    const float t = -p.y() / d.y();
    if (t <= 0) continue;
    const QVector3D hit = p + d * t;
    if (std::fabs(hit.x()) > l->Width() / 2 || std::fabs(hit.z()) > l->Depth() / 2) continue;
    // Compare distances in world units.
    const float dist = (l->AbsoluteMatrix().map(hit) - QVector3D(pos.X, pos.Y, pos.Z)).length();
    if (!best || dist < bestT) {
      best = l;
      bestT = dist;
    }
  }
  // With no hit the root object receives the event; that is null in a scene with no visual
  // objects.
  return best ? best : Root();
}

bool TdxScene::OverHud(const QPointF& pixel) const {
  for (TdxGUIObjectLayer* l : HudLayers())
    if (l->isVisibleTo(this) && l->geometry().contains(pixel.toPoint())) return true;
  return false;
}

void TdxScene::mousePressEvent(QMouseEvent* e) {
  TvxMouseButton b;
  if (!ButtonOf(e->button(), b)) return;
  const QPointF at = e->position();
  // While a press is held, further buttons go to the object first pressed.
  TdxVisualObject* target = FPressedOn ? FPressedOn.data() : PickObject(at);
  if (!target) return;
  FPressedOn = target;
  TdxVector pos, dir;
  PixelRay(at, pos, dir);
  if (target->OnMouseDown)
    target->OnMouseDown(target, b, ShiftOf(e->modifiers(), e->buttons()), float(at.x()),
                        float(at.y()), pos, dir);
}

void TdxScene::mouseMoveEvent(QMouseEvent* e) {
  const QPointF at = e->position();
  TdxVisualObject* target = nullptr;
  if (FPressedOn && FPressedOn->AutoCapture()) {
    target = FPressedOn;
  } else {
    // Qt keeps a pressed pointer's events here; without capture they belong
    // to whatever lies under the pointer, which may be no scene object.
    if (!rect().contains(at.toPoint()) || OverHud(at)) return;
    target = PickObject(at);
  }
  if (!target || !target->OnMouseMove) return;
  TdxVector pos, dir;
  PixelRay(at, pos, dir);
  target->OnMouseMove(target, ShiftOf(e->modifiers(), e->buttons()), float(at.x()),
                      float(at.y()), pos, dir);
}

void TdxScene::mouseReleaseEvent(QMouseEvent* e) {
  TvxMouseButton b;
  if (!ButtonOf(e->button(), b)) return;
  const QPointF at = e->position();
  TdxVisualObject* target = nullptr;
  if (FPressedOn && FPressedOn->AutoCapture())
    target = FPressedOn;
  else if (rect().contains(at.toPoint()) && !OverHud(at))
    target = PickObject(at);
  // The capture ends only when the last button is released.
  if (e->buttons() == Qt::NoButton) FPressedOn = nullptr;
  if (!target || !target->OnMouseUp) return;
  TdxVector pos, dir;
  PixelRay(at, pos, dir);
  target->OnMouseUp(target, b, ShiftOf(e->modifiers(), e->buttons()), float(at.x()),
                    float(at.y()), pos, dir);
}

void TdxScene::wheelEvent(QWheelEvent* e) {
  const QPointF at = e->position();
  TdxVisualObject* target = PickObject(at);
  // Accepted whether or not an object takes it, so the wheel never reaches the parent widget.
  e->accept();
  if (!target || !target->OnMouseWheel) return;
  bool handled = false;
  target->OnMouseWheel(target, ShiftOf(e->modifiers(), e->buttons()), e->angleDelta().y(), at,
                       handled);
}

// Dropped files are only ever read: the drop is a copy, or a link where the
// source offers nothing else, never a move.
static bool AcceptAsCopyOrLink(QDropEvent* e) {
  // Copy is preferred; link only when the source offers no copy.
  if (e->possibleActions() & Qt::CopyAction)
    e->setDropAction(Qt::CopyAction);
  else if (e->possibleActions() & Qt::LinkAction)
    e->setDropAction(Qt::LinkAction);
  else
    return false;
  return true;
}

// Entering is the first move over the scene.
void TdxScene::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void TdxScene::dragMoveEvent(QDragMoveEvent* e) {
  // The picked object decides; with no object or no handler the drag is refused.
  TdxVisualObject* target = PickObject(e->position());
  bool accept = false;
  if (target && target->OnDragOver)
    target->OnDragOver(target, DragObjectOf(e->mimeData()), e->position(), accept);
  if (accept && AcceptAsCopyOrLink(e))
    e->accept();
  else
    e->ignore();
}

void TdxScene::dropEvent(QDropEvent* e) {
  TdxVisualObject* target = PickObject(e->position());
  // A move would let the source delete what was dropped.
  if (!AcceptAsCopyOrLink(e)) {
    e->ignore();
    return;
  }
  // The drop is accepted as copy or link even when no object handles it.
  e->accept();
  if (target && target->OnDragDrop)
    target->OnDragDrop(target, DragObjectOf(e->mimeData()), e->position());
}

// A context of the scene's own in the application's share group, so layers
// can draw textures the effect device made; without OpenGL 3.3 core the
// painter draws the frames.
void TdxScene::InitGL() {
  FContext = std::make_unique<QOpenGLContext>();
  QSurfaceFormat f = QSurfaceFormat::defaultFormat();
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  FContext->setFormat(f);
  // Sharing with the application's global share context makes textures made elsewhere in that
  // group usable here.
  if (QOpenGLContext* shared = QOpenGLContext::globalShareContext()) FContext->setShareContext(shared);
  // The context may be created with a different version than asked, so the real format is checked,
  // and OpenGL ES is refused.
  const QSurfaceFormat got = FContext->create() ? FContext->format() : QSurfaceFormat();
  if (FContext->isValid() && !FContext->isOpenGLES() &&
      (got.majorVersion() > 3 || (got.majorVersion() == 3 && got.minorVersion() >= 3))) {
    FSurface = std::make_unique<QOffscreenSurface>();
    // The offscreen surface takes the context's actual format so the two match in makeCurrent.
    FSurface->setFormat(got);
    FSurface->create();
    if (FSurface->isValid() && FContext->makeCurrent(FSurface.get()))
      if (auto* fn = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(FContext.get()))
        FGLReady = fn->initializeOpenGLFunctions() && FRenderer->Init(fn);
  }
  // Unless both the 3.3 functions and the renderer are ready, the context and surface are dropped
  // and the painter draws every frame.
  if (!FGLReady) {
    FContext.reset();
    FSurface.reset();
  }
}

namespace {
// Multiplies premultiplied pixels by a premultiplied colour (0..1 components).
void Modulate(QImage& img, const QVector4D& m) {
  // Fixed point with 256 as 1.0, so an identity colour would leave pixels unchanged and is
  // skipped. Example: a factor of 0.5 becomes 128, and channel 200 becomes 200 * 128 >> 8 = 100.
  if (m == QVector4D(1, 1, 1, 1)) return;
  const uint kr = uint(m.x() * 256.f + 0.5f), kg = uint(m.y() * 256.f + 0.5f),
             kb = uint(m.z() * 256.f + 0.5f), ka = uint(m.w() * 256.f + 0.5f);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const uint32_t p = row[x];
      row[x] = ((((p >> 24) * ka) >> 8) << 24) | (((((p >> 16) & 255) * kr) >> 8) << 16) |
               (((((p >> 8) & 255) * kg) >> 8) << 8) | (((p & 255) * kb) >> 8);
    }
  }
}
}  // namespace

void TdxScene::PaintWithPainter(QPainter& p, const std::vector<TdxObjectLayer*>& layers) {
  FSamples = 0;
  p.save();
  // Source mode makes a translucent fill replace what was there instead of blending over it.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), QColor::fromRgba(FFill));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing, FQuality != dxLowQuality);
  const QVector4D ambient = PremultipliedColor(FAmbient);
  // Back to front by the depth of each layer's centre.
  std::vector<std::pair<float, TdxObjectLayer*>> order;
  // Eye space looks along -Z, so sorting by ascending Z draws the farthest first: a centre at z
  // -20 is drawn before one at -5.
  const QMatrix4x4 view = ViewMatrix();
  for (TdxObjectLayer* l : layers)
    order.push_back({(view * l->AbsoluteMatrix()).map(QVector3D(0, 0, 0)).z(), l});
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [depth, layer] : order) {
    // A shared copy of the layer's cached image; detach below keeps modulation out of that cache.
    QImage img = layer->RenderContent();
    if (img.isNull()) continue;
    const QMatrix4x4 m = layer->AbsoluteMatrix();
    const float hw = layer->Width() / 2, hd = layer->Depth() / 2;
    // Corner order matches the image's top-left, top-right, bottom-right, bottom-left.
    const QVector3D corners[4] = {{-hw, 0, hd}, {hw, 0, hd}, {hw, 0, -hd}, {-hw, 0, -hd}};
    QPolygonF quad;
    bool visible = true;
    for (const QVector3D& c : corners) {
      QPointF px;
      const QVector3D w = m.map(c);
      visible = visible && Project({w.x(), w.y(), w.z()}, px);
      quad << px;
    }
    if (!visible) continue;
    // Clockwise on screen (y down) means the front faces the viewer.
    double area = 0;
    // Shoelace sum over the projected corners; in Y-down pixels a positive sum is clockwise, a
    // facing quad.
    for (int i = 0; i < 4; ++i) area += quad[i].x() * quad[(i + 1) % 4].y() - quad[(i + 1) % 4].x() * quad[i].y();
    if (!layer->TwoSide() && area < 0) continue;
    QTransform t;
    const QPolygonF source({QPointF(0, 0), QPointF(img.width(), 0),
                            QPointF(img.width(), img.height()), QPointF(0, img.height())});
    // quadToQuad gives the projective map from the image rectangle onto the projected quad; a quad
    // it cannot map is skipped.
    if (!QTransform::quadToQuad(source, quad, t)) continue;
    QVector4D mod = PremultipliedColor(layer->ModulationColor()) * layer->Opacity();
    if (layer->Lighting()) mod = QVector4D(mod.x() * ambient.x(), mod.y() * ambient.y(), mod.z() * ambient.z(), mod.w());
    img.detach();
    Modulate(img, mod);
    p.save();
    p.setTransform(t);
    p.drawImage(QPointF(0, 0), img);
    p.restore();
  }
  p.restore();
}

void TdxScene::DrawFrame(QPainter& painter, const QSize& size, const QRect& dirty) {
  FDrawing = true;
  // Guard that clears FDrawing on every way out of DrawFrame.
  struct TDone {
    std::atomic<bool>& f;
    ~TDone() { f = false; }
  } done{FDrawing};
  std::vector<TdxObjectLayer*> layers;
  for (TdxVisualObject* r : RootObjects()) CollectLayers(r, layers);
  // Content first: its effects may run on the shader device's own context.
  const bool gl = UsesOpenGL();
  for (TdxObjectLayer* l : layers) gl ? l->RenderContentUnderOverlay() : l->RenderContent();
  // If the context cannot be made current this frame, the painter draws it instead.
  if (gl && FContext->makeCurrent(FSurface.get())) {
    const QRect r = dirty & QRect(QPoint(0, 0), size);
    FRenderer->Draw(*this, layers, size, r);
    FRenderer->ReadFrame(FFrame, r);
    // The frame is in device pixels; the ratio makes the painter place it at logical size.
    FFrame.setDevicePixelRatio(devicePixelRatioF());
    painter.save();
    // Source mode copies the frame as is, fill included, instead of blending it over old pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), FFrame);
    painter.restore();
  } else {
    PaintWithPainter(painter, layers);
  }
  // Counts frames and signals each one, drawn on screen or grabbed.
  ++FFrames;
  emit FrameDrawn();
}

QSize TdxScene::FrameSize() const {
  const qreal dpr = devicePixelRatioF();
  // Device pixels, at least 1 x 1. Example: 800 x 600 at a ratio of 1.5 gives 1200 x 900.
  return QSize(std::max(1, int(width() * dpr)), std::max(1, int(height() * dpr)));
}

void TdxScene::paintEvent(QPaintEvent* e) {
  {
    QPainter p(this);
    // Only what the window repaints is drawn and read back.
    const qreal dpr = devicePixelRatioF();
    const QRectF r = e->rect();
    // The repaint rectangle is scaled to device pixels and grown to whole pixels. Example: (10,
    // 10, 5 x 5) at 1.5 becomes (15, 15, 7.5 x 7.5), then (15, 15, 8 x 8).
    DrawFrame(p, FrameSize(), QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect());
  }
  // The window system receives the frame as soon as painting returns.
  QTimer::singleShot(0, this, &TdxScene::FrameShown);
}

QImage TdxScene::grabFramebuffer() {
  // Draws a whole frame into an image through the same path as painting, without touching the
  // screen.
  QImage img(FrameSize(), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(devicePixelRatioF());
  img.fill(Qt::transparent);
  QPainter p(&img);
  DrawFrame(p, img.size(), img.rect());
  return img;
}
