// Pixel adapters for Qt's pictures: QImage (converted in place to 32-bit
// premultiplied on first pixel access) and QPixmap (read through a cached
// 32-bit copy, since a pixmap's pixels cannot be reached directly).
#pragma once

#include "core/fx_core.h"

class TfxBitmapAdapter : public TfxAdapter {
 public:
  const char* ClassName() const override { return "TfxBitmapAdapter"; }
  bool Support(TfxObject obj) const override;
  TfxObject Create(int width, int height) const override;
  void Destroy(TfxObject obj) const override;
  int GetWidth(TfxObject obj) const override;
  int GetHeight(TfxObject obj) const override;
  uint32_t* GetScanline(TfxObject obj, int line) const override;
  void SetSize(TfxObject obj, int width, int height) const override;
};

class TfxGraphicAdapter : public TfxAdapter {
 public:
  const char* ClassName() const override { return "TfxGraphicAdapter"; }
  bool Support(TfxObject obj) const override;
  TfxObject Create(int width, int height) const override;  // a QImage, as the bitmap adapter's
  void Destroy(TfxObject obj) const override;
  int GetWidth(TfxObject obj) const override;
  int GetHeight(TfxObject obj) const override;
  uint32_t* GetScanline(TfxObject obj, int line) const override;
  void SetSize(TfxObject obj, int width, int height) const override;
};

extern const TfxBitmapAdapter BitmapAdapter;
extern const TfxGraphicAdapter GraphicAdapter;

// Registers both adapters, the bitmap adapter first; the reverse at shutdown
// also drops the pixmap cache.
void RegisterQtAdapters();
void UnregisterQtAdapters();
