// GoogleTest with a QApplication: the engines report through the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Thumbnails go to a cache of the run's own, not the user's.
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
