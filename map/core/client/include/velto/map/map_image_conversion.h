#pragma once

// Image conversions that stay on the calling thread. Qt splits the conversion or smooth scaling of
// a large image across its global thread pool and waits for the pieces; where that pool's threads
// could not start, the caller waits for ever (a start that never shows its window). These hand Qt
// pieces it keeps on the caller's thread, or do the work themselves.

#include <QImage>

namespace velto::map {

// `image` in `format`, converted in strips of rows small enough that Qt converts each on the
// calling thread. A null image stays null; an image already in `format` is returned shared.
QImage convertedImage(const QImage& image, QImage::Format format);

// The next level of a mipmap chain below `image`: max(width / 2, 1) by max(height / 2, 1), each
// pixel the mean of the two by two pixels it covers (one row or column where the level has only
// one). Premultiplied RGBA8888 out, whatever `image`'s format; a null image stays null.
QImage halvedImage(const QImage& image);

}  // namespace velto::map
