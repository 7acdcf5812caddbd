// A 1920 x 1200 picture (the size of the viewer's default picture) with
// smooth gradients and hard-edged discs, for demos and benchmarks.
#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

inline QImage SamplePicture(int discs = 24) {
  QImage g(1920, 1200, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&g);
  QLinearGradient lg(0, 0, 1920, 1200);
  lg.setColorAt(0, QColor(250, 180, 40));
  lg.setColorAt(1, QColor(30, 90, 200));
  p.fillRect(g.rect(), lg);
  for (int i = 0; i < discs; ++i) {
    p.setBrush(QColor::fromHsv(i * 360 / discs, 200, 240));
    p.drawEllipse(QPointF(80 + i * 1760.0 / discs, 600 + 400 * std::sin(i * 0.7)), 70, 70);
  }
  return g;
}
