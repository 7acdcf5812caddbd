// Small value types shared by the scene layer: points, vectors, pointer state,
// alignment, colours, and the docking rule used by HUD layers and layouts.
#pragma once

#include <QFlags>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A 2D point in pixels (effect properties, pointer positions).
struct TvxPoint {
  float X = 0;
  float Y = 0;
  bool operator==(const TvxPoint& o) const { return X == o.X && Y == o.Y; }
};

inline TvxPoint vxPoint(float x, float y) { return TvxPoint{x, y}; }

// A 3D vector in scene units.
struct TdxVector {
  float X = 0;
  float Y = 0;
  float Z = 0;
};

// Pointer buttons and the keyboard/button state that comes with pointer events.
enum TvxMouseButton { mbLeft, mbRight, mbMiddle };

enum TvxShiftFlag {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TvxShiftState, TvxShiftFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TvxShiftState)

// How a HUD layer or a control docks inside its container.
enum TvxAlign { vaNone, vaTop, vaBottom, vaLeft, vaRight, vaClient };

// Colours travel as $AARRGGBB words and as texts "#AARRGGBB".
using TvxColor = uint32_t;
QString vxColorToText(TvxColor c);
// "#AARRGGBB" or "#RRGGBB" (opaque); false leaves `out` unchanged.
bool vxColorFromText(const QString& text, TvxColor& out);

// The docking rule: items docked top and bottom are placed first over the
// full width, then left and right in the height that remains, then client
// items fill the rest. Items on the same edge stack from the edge inwards in
// the given order; hidden items take no room. Undocked items keep their rect.
struct TvxDockItem {
  TvxAlign Align = vaNone;
  QRectF Rect;  // in: the wanted size (and, undocked, the position); out: the placed rect
  bool Visible = true;
};
void vxDock(const QRectF& area, std::vector<TvxDockItem>& items);
