// The adapters for Qt's pictures: in-place conversion of QImages, the cached
// copies of QPixmaps, and which adapter answers for which picture.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "core/fx_adapter_qt.h"
#include "support/fx_test_support.h"

namespace {

class QtAdapters : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyAdapterRegistry();
    RegisterQtAdapters();
  }
  void TearDown() override {
    UnregisterQtAdapters();
    DestroyAdapterRegistry();
  }
};

TEST_F(QtAdapters, ImagesGoToTheBitmapAdapterAndPixmapsToTheGraphicOne) {
  // Each test starts from a registry that holds only the Qt adapters. Teardown unregisters them
  // before destroying the registry, so no adapter carries over into the next test.
  QImage img(3, 2, QImage::Format_RGB888);
  QPixmap pm(3, 2);
  // FindAdapter chooses by the pointed-to type: a QImage goes to BitmapAdapter and a QPixmap to
  // GraphicAdapter. A pointer to an int matches neither, so it gets nullptr. GetObjectWidth and
  // GetObjectHeight answer through whichever adapter is found.
  EXPECT_EQ(FindAdapter(fxObject(&img)), &BitmapAdapter);
  EXPECT_EQ(FindAdapter(fxObject(&pm)), &GraphicAdapter);
  int other = 0;
  EXPECT_EQ(FindAdapter(fxObject(&other)), nullptr);
  EXPECT_EQ(GetObjectWidth(fxObject(&pm)), 3);
  EXPECT_EQ(GetObjectHeight(fxObject(&img)), 2);
}

TEST_F(QtAdapters, A24BitImageIsConvertedInPlaceAndOpaque) {
  QImage img(4, 2, QImage::Format_RGB888);
  img.fill(QColor(10, 20, 30));
  // Reading a scanline converts the caller's RGB888 image in place to premultiplied ARGB32. The
  // fill (10,20,30) therefore reads back as 0xFF0A141E. Row 2 of a two-row image is out of range,
  // so it gives nullptr.
  const uint32_t* row = BitmapAdapter.GetScanline(fxObject(&img), 1);
  EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied) << "the caller's picture changed";
  EXPECT_EQ(row[3], 0xFF0A141Eu);
  EXPECT_EQ(BitmapAdapter.GetScanline(fxObject(&img), 2), nullptr);
}

TEST_F(QtAdapters, TransparencyIsKeptPremultiplied) {
  QImage img(2, 2, QImage::Format_ARGB32);
  img.fill(QColor(200, 100, 0, 128));
  // Premultiplied storage scales red 200 by alpha 128/255, giving about 100.4, so the check allows
  // a difference of one.
  const uint32_t px = BitmapAdapter.GetScanline(fxObject(&img), 0)[0];
  EXPECT_EQ(px >> 24, 128u);
  EXPECT_NEAR(int((px >> 16) & 255), 100, 1);
}

TEST_F(QtAdapters, PixmapsAreReadThroughOneCachedOpaqueCopy) {
  QPixmap pm(5, 5);
  pm.fill(QColor(255, 0, 0, 0));  // transparent: the copy is flattened and opaque
  // The pixmap is read through an opaque copy, so its fully transparent fill flattens to
  // 0xFF000000. Later calls return the same buffer without refreshing it from the pixmap.
  uint32_t* first = GraphicAdapter.GetScanline(fxObject(&pm), 2);
  EXPECT_EQ(first[1], 0xFF000000u);
  first[1] = 0xFF123456u;  // writes reach the copy only
  pm.fill(Qt::green);      // later changes do not reach the copy
  EXPECT_EQ(GraphicAdapter.GetScanline(fxObject(&pm), 2), first);
  EXPECT_EQ(first[1], 0xFF123456u);
  EXPECT_EQ(pm.toImage().pixel(1, 2), QColor(Qt::green).rgb());
}

TEST_F(QtAdapters, AFilterRunsOnQtPicturesAndOutputsAQImage) {
  ASSERT_TRUE(UseDevice("cpu"));
  QPixmap pm(6, 4);
  pm.fill(QColor(0, 128, 255));
  auto filter = CreateFilterByName("Invert");
  // Inverting (0,128,255) gives (255,127,0). The result comes back as a QImage even though the
  // input was a QPixmap.
  filter->SetValue("Input", EncodeObject(fxObject(&pm)));
  auto* out = DecodeObject(filter->GetValue("Output")).As<QImage>();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->size(), QSize(6, 4));
  EXPECT_EQ(out->pixel(5, 3), qRgb(255, 127, 0));
  // Resized through the graphic adapter as a new input arrives.
  QPixmap bigger(9, 7);
  bigger.fill(Qt::white);
  // A larger input keeps the same output QImage, resized to 9 x 7, instead of allocating a new
  // one.
  filter->SetValue("Input", EncodeObject(fxObject(&bigger)));
  EXPECT_EQ(DecodeObject(filter->GetValue("Output")).As<QImage>(), out);
  EXPECT_EQ(out->size(), QSize(9, 7));
  // The filter is released before the shader device is reset.
  filter.reset();
  ShaderDevice.reset();
}

}  // namespace

int main(int argc, char** argv) {
  // QPixmap needs a QGuiApplication to exist before any pixmap is made.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
