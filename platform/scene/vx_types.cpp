/*
 * Converts colours between words and "#" texts, and places docked items inside a container rect.
 */
#include "platform/scene/vx_types.h"

QString vxColorToText(TvxColor c) {
  // Produces eight upper-case hex digits, zero-padded, so 0x80FF00 becomes "#0080FF00".
  return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

bool vxColorFromText(const QString& text, TvxColor& out) {
  const QString t = text.trimmed();
  if (!t.startsWith('#') || (t.size() != 7 && t.size() != 9)) return false;
  bool ok = false;
  const uint v = t.mid(1).toUInt(&ok, 16);
  if (!ok) return false;
  // Six digits get full alpha, so "#FF8000" gives 0xFFFF8000; eight digits are taken as they are.
  out = t.size() == 7 ? (0xFF000000u | v) : v;
  return true;
}

void vxDock(const QRectF& area, std::vector<TvxDockItem>& items) {
  QRectF rest = area;
  // Each pass places the visible items of one alignment in list order, shrinking rest from that
  // edge. Client items each get the whole of rest, so several client items overlap.
  auto place = [&](TvxAlign align) {
    for (TvxDockItem& it : items) {
      if (it.Align != align || !it.Visible) continue;
      const double w = it.Rect.width(), h = it.Rect.height();
      switch (align) {
        case vaTop:
          it.Rect = QRectF(rest.left(), rest.top(), rest.width(), h);
          rest.setTop(rest.top() + h);
          break;
        case vaBottom:
          it.Rect = QRectF(rest.left(), rest.bottom() - h, rest.width(), h);
          rest.setBottom(rest.bottom() - h);
          break;
        case vaLeft:
          it.Rect = QRectF(rest.left(), rest.top(), w, rest.height());
          rest.setLeft(rest.left() + w);
          break;
        case vaRight:
          it.Rect = QRectF(rest.right() - w, rest.top(), w, rest.height());
          rest.setRight(rest.right() - w);
          break;
        case vaClient:
          it.Rect = rest;
          break;
        case vaNone:
          break;
      }
      // A crowded container leaves nothing, never a negative size.
      if (rest.width() < 0) rest.setWidth(0);
      if (rest.height() < 0) rest.setHeight(0);
    }
  };
  // The order decides the sizes: in a 100x100 area, a 30-high top item and a 20-high bottom item
  // leave a 50-high band, so a 40-wide left item gets (0,30,40,50).
  place(vaTop);
  place(vaBottom);
  place(vaLeft);
  place(vaRight);
  place(vaClient);
}
