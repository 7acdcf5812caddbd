#include "core/fx_adapter_qt.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <vector>

const TfxBitmapAdapter BitmapAdapter;
const TfxGraphicAdapter GraphicAdapter;

// ---------------------------------------------------------------------------
// QImage

namespace {
QImage* Img(TfxObject obj) { return obj.As<QImage>(); }

// Pictures without alpha come out opaque; pictures with alpha keep it,
// premultiplied, since that is the engine's pixel format.
void MakePremultiplied(QImage& img) {
  if (img.format() != QImage::Format_ARGB32_Premultiplied)
    img.convertTo(QImage::Format_ARGB32_Premultiplied);
}
}  // namespace

bool TfxBitmapAdapter::Support(TfxObject obj) const { return obj.Is<QImage>(); }

TfxObject TfxBitmapAdapter::Create(int width, int height) const {
  auto* img = new QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  img->fill(0);
  return fxObject(img);
}

void TfxBitmapAdapter::Destroy(TfxObject obj) const { delete Img(obj); }

int TfxBitmapAdapter::GetWidth(TfxObject obj) const { return Img(obj)->width(); }

int TfxBitmapAdapter::GetHeight(TfxObject obj) const { return Img(obj)->height(); }

uint32_t* TfxBitmapAdapter::GetScanline(TfxObject obj, int line) const {
  QImage& img = *Img(obj);
  if (line < 0 || line >= img.height()) return nullptr;
  MakePremultiplied(img);
  return reinterpret_cast<uint32_t*>(img.scanLine(line));
}

void TfxBitmapAdapter::SetSize(TfxObject obj, int width, int height) const {
  QImage& img = *Img(obj);
  if (img.width() == width && img.height() == height) return;
  img = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
}

// ---------------------------------------------------------------------------
// QPixmap, through a process-wide cache of 32-bit copies keyed by identity.
// The cache is never invalidated during the run: later changes to a pixmap do
// not reach its copy, and writes to the copy do not reach the pixmap.

namespace {
struct TPixmapCache {
  std::vector<const QPixmap*> Pixmaps;
  std::vector<std::unique_ptr<QImage>> Copies;
};
std::unique_ptr<TPixmapCache>& Cache() {
  static std::unique_ptr<TPixmapCache> cache;
  return cache;
}

QImage& CachedCopy(const QPixmap& pm) {
  if (!Cache()) Cache() = std::make_unique<TPixmapCache>();
  TPixmapCache& c = *Cache();
  for (size_t i = 0; i < c.Pixmaps.size(); ++i)
    if (c.Pixmaps[i] == &pm) return *c.Copies[i];
  // Drawn onto an opaque black bitmap, then made fully opaque.
  auto copy = std::make_unique<QImage>(pm.width(), pm.height(), QImage::Format_ARGB32_Premultiplied);
  copy->fill(0xFF000000);
  {
    QPainter p(copy.get());
    p.drawPixmap(0, 0, pm);
  }
  for (int y = 0; y < copy->height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(copy->scanLine(y));
    for (int x = 0; x < copy->width(); ++x) row[x] |= 0xFF000000u;
  }
  c.Copies.push_back(std::move(copy));
  c.Pixmaps.push_back(&pm);
  return *c.Copies.back();
}
}  // namespace

bool TfxGraphicAdapter::Support(TfxObject obj) const { return obj.Is<QPixmap>(); }

TfxObject TfxGraphicAdapter::Create(int width, int height) const {
  return BitmapAdapter.Create(width, height);
}

void TfxGraphicAdapter::Destroy(TfxObject obj) const {
  // Only QImages are ever made here (see Create).
  BitmapAdapter.Destroy(obj);
}

// Outputs made by Create are QImages; like any picture they are graphics too,
// so every operation also takes them, through the bitmap adapter.
int TfxGraphicAdapter::GetWidth(TfxObject obj) const {
  return obj.Is<QImage>() ? BitmapAdapter.GetWidth(obj) : obj.As<QPixmap>()->width();
}

int TfxGraphicAdapter::GetHeight(TfxObject obj) const {
  return obj.Is<QImage>() ? BitmapAdapter.GetHeight(obj) : obj.As<QPixmap>()->height();
}

uint32_t* TfxGraphicAdapter::GetScanline(TfxObject obj, int line) const {
  if (obj.Is<QImage>()) return BitmapAdapter.GetScanline(obj, line);
  const QPixmap& pm = *obj.As<QPixmap>();
  if (line < 0 || line >= pm.height()) return nullptr;
  return reinterpret_cast<uint32_t*>(CachedCopy(pm).scanLine(line));
}

void TfxGraphicAdapter::SetSize(TfxObject obj, int width, int height) const {
  if (obj.Is<QImage>()) return BitmapAdapter.SetSize(obj, width, height);
  QPixmap& pm = *obj.As<QPixmap>();
  if (pm.width() == width && pm.height() == height) return;
  pm = QPixmap(width, height);
}

void RegisterQtAdapters() {
  RegisterAdapter(&BitmapAdapter);
  RegisterAdapter(&GraphicAdapter);
}

void UnregisterQtAdapters() {
  UnregisterAdapter(&GraphicAdapter);
  UnregisterAdapter(&BitmapAdapter);
  Cache().reset();
}
