#include "shader/fx_resources.h"

#include <cstring>

#include "core/fx_core.h"

// The blob is produced at build time by fx_gen_clouds and linked in by
// fx_clouds_blob.S: width and height (little-endian int32), then B,G,R,A pixels.
extern "C" const unsigned char fx_clouds_data[];
extern "C" const unsigned char fx_clouds_data_end[];

TfxRawPicture LoadRawPicture(const std::string& name) {
  if (!SameText(name, "clouds"))
    throw EfxResNotFound("Resource " + name + " not found");
  const size_t size = size_t(fx_clouds_data_end - fx_clouds_data);
  int32_t w = 0, h = 0;
  if (size >= 8) {
    std::memcpy(&w, fx_clouds_data, 4);
    std::memcpy(&h, fx_clouds_data + 4, 4);
  }
  if (w <= 0 || h <= 0 || size != 8 + size_t(w) * size_t(h) * 4)
    throw EfxResNotFound("Resource " + name + " is damaged");
  return TfxRawPicture{w, h, reinterpret_cast<const uint32_t*>(fx_clouds_data + 8)};
}
