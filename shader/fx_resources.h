// Raw-data resources compiled into the engine (the "CLOUDS" noise picture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TfxRawPicture {
  int Width = 0;
  int Height = 0;
  const uint32_t* Pixels = nullptr;  // Width x Height words $AARRGGBB, top row first
};

// The picture stored under a resource name (matched ignoring case).
// Throws EfxResNotFound when there is none.
TfxRawPicture LoadRawPicture(const std::string& name);
