// The map's image conversions: the same pixels as Qt's own conversion on random images of odd
// sizes and formats, a mipmap level as the mean of the pixels it covers, and both done on the
// caller's thread while every thread of Qt's global pool is held busy.

#include <velto/map/map_image_conversion.h>

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <random>

namespace velto::map {
namespace {

QImage randomImage(std::mt19937& random, int width, int height, QImage::Format format) {
  QImage image(width, height, format);
  std::uniform_int_distribution<int> byte(0, 255);
  if (format == QImage::Format_Indexed8) {
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) {
      const int r = byte(random);
      const int g = byte(random);
      const int b = byte(random);
      const int a = byte(random);
      table.append(qRgba(r, g, b, a));
    }
    image.setColorTable(table);
  }
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (qsizetype x = 0; x < image.bytesPerLine(); ++x) {
      row[x] = uchar(byte(random));
    }
  }
  // Premultiplied pixels hold no colour above their alpha.
  if (format == QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32).convertToFormat(format);
  }
  return image;
}

TEST(MapImageConversion, GivesQtsPixelsOnRandomImagesOfOddSizesAndFormats) {
  const QImage::Format sources[] = {QImage::Format_ARGB32,   QImage::Format_RGB32,
                                    QImage::Format_RGB888,   QImage::Format_Indexed8,
                                    QImage::Format_RGBA8888, QImage::Format_Grayscale8,
                                    QImage::Format_RGB16,    QImage::Format_ARGB32_Premultiplied};
  const QImage::Format targets[] = {QImage::Format_RGBA8888_Premultiplied, QImage::Format_RGBA8888,
                                    QImage::Format_ARGB32_Premultiplied};
  std::mt19937 random(178);
  for (int round = 0; round < 300; ++round) {
    // Mostly small, some past the size at which Qt hands a conversion to its pool.
    const int width = round % 10 == 0 ? 300 + int(random() % 600) : 1 + int(random() % 90);
    const int height = round % 10 == 0 ? 200 + int(random() % 400) : 1 + int(random() % 70);
    const QImage::Format from = sources[random() % std::size(sources)];
    const QImage::Format to = targets[random() % std::size(targets)];
    const QImage image = randomImage(random, width, height, from);
    const QImage converted = convertedImage(image, to);
    ASSERT_EQ(converted.format(), to);
    EXPECT_EQ(converted, image.convertToFormat(to))
        << "round " << round << ": " << width << "x" << height << " from " << from << " to " << to;
  }
  EXPECT_TRUE(convertedImage(QImage(), QImage::Format_RGBA8888).isNull());
}

TEST(MapImageConversion, AMipmapLevelIsTheMeanOfThePixelsItCovers) {
  struct Case {
    const char* name;
    int width;
    int height;
    QSize halved;
  };
  const Case cases[] = {{"4x2", 4, 2, {2, 1}},
                        {"3x3", 3, 3, {1, 1}},
                        {"1x5", 1, 5, {1, 2}},
                        {"1x1", 1, 1, {1, 1}},
                        {"7x1", 7, 1, {3, 1}}};
  for (const Case& c : cases) {
    QImage image(c.width, c.height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const int v = 10 * x + 40 * y;
        image.setPixelColor(x, y, QColor(v, v / 2, 0, 255));
      }
    }
    const QImage level = halvedImage(image);
    ASSERT_EQ(level.size(), c.halved) << c.name;
    ASSERT_EQ(level.format(), QImage::Format_RGBA8888_Premultiplied) << c.name;
    for (int y = 0; y < level.height(); ++y) {
      for (int x = 0; x < level.width(); ++x) {
        const int x1 = std::min(2 * x + 1, c.width - 1);
        const int y1 = std::min(2 * y + 1, c.height - 1);
        const double red = (10.0 * (2 * x + x1) * 2 + 40.0 * (2 * y + y1) * 2) / 4.0;
        EXPECT_NEAR(level.pixelColor(x, y).red(), red, 0.5) << c.name << " at " << x << "," << y;
        EXPECT_EQ(level.pixelColor(x, y).alpha(), 255) << c.name;
      }
    }
  }
  EXPECT_TRUE(halvedImage(QImage()).isNull());
}

TEST(MapImageConversion, LargeImagesConvertWhileEveryThreadOfQtsGlobalPoolIsBusy) {
  // The pool's one thread waits for the test: Qt's own conversion of these images would queue its
  // pieces behind it and wait for ever, as where the pool's threads cannot start.
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->setMaxThreadCount(1);
  QSemaphore started;
  QSemaphore release;
  pool->start([&] {
    started.release();
    release.acquire();
  });
  started.acquire();
  std::mt19937 random(2048);
  const QImage image = randomImage(random, 2048, 1024, QImage::Format_ARGB32);
  const QImage converted = convertedImage(image, QImage::Format_RGBA8888_Premultiplied);
  const QImage level = halvedImage(converted);
  release.release();
  pool->waitForDone();
  pool->setMaxThreadCount(threads);
  EXPECT_EQ(converted, image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
  EXPECT_EQ(level.size(), QSize(1024, 512));
}

}  // namespace
}  // namespace velto::map
