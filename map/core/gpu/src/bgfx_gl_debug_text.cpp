// The debug text overlay: a character grid drawn into a texture and blended over the back buffer.

#include "bgfx_gl_device.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include <array>
#include <cstdarg>
#include <cstdio>

namespace velto::map::bgfx {

namespace internal {

namespace {

// Debug text.
QColor vgaColour(int index) {
  static constexpr std::array<QRgb, 16> palette = {
      0xff000000, 0xff0000aa, 0xff00aa00, 0xff00aaaa, 0xffaa0000, 0xffaa00aa, 0xffaa5500, 0xffaaaaaa,
      0xff555555, 0xff5555ff, 0xff55ff55, 0xff55ffff, 0xffff5555, 0xffff55ff, 0xffffff55, 0xffffffff};
  return QColor::fromRgba(palette[static_cast<std::size_t>(index & 15)]);
}

}  // namespace

void resizeTextGrid(Device& d) {
  // Whole cells are counted: 1000 by 700 pixels give 125 columns and 43 rows, leaving a 12-pixel
  // strip at the bottom uncovered.
  const int columns = static_cast<int>(d.resolution.width) / kCellWidth;
  const int rows = static_cast<int>(d.resolution.height) / kCellHeight;
  // A resize that keeps both counts keeps the text. Otherwise the grid is blanked, since a cell's
  // index depends on the column count and old cells would land elsewhere.
  if (columns != d.textColumns || rows != d.textRows) {
    d.textColumns = columns;
    d.textRows = rows;
    d.textCells.assign(static_cast<std::size_t>(columns * rows), {' ', 0});
    d.textDirty = true;
  }
}

namespace {

QImage renderTextImage(const Device& d) {
  // Premultiplied alpha goes with the GL_ONE source factor in drawDebugText; the two have to
  // change together.
  QImage image(d.textColumns * kCellWidth, d.textRows * kCellHeight, QImage::Format_RGBA8888_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(kCellHeight - 3);
  font.setStyleHint(QFont::Monospace);
  painter.setFont(font);
  for (int row = 0; row < d.textRows; ++row) {
    for (int column = 0; column < d.textColumns; ++column) {
      const auto& [ch, attribute] = d.textCells[static_cast<std::size_t>(row * d.textColumns + column)];
      const QRect cell(column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight);
      // The high four bits pick the background and the low four the text colour: 0x1f is
      // background 1 and text 15. Background 0 is left transparent instead of being painted with
      // palette entry 0.
      if ((attribute >> 4) != 0) {
        painter.fillRect(cell, vgaColour(attribute >> 4));
      }
      if (ch != ' ' && ch != '\0') {
        painter.setPen(vgaColour(attribute & 15));
        painter.drawText(cell, Qt::AlignCenter, QString(QChar::fromLatin1(ch)));
      }
    }
  }
  return image;
}

}  // namespace

void drawDebugText(Device& d, GLuint targetFbo, int width, int height) {
  if ((d.debugFlags & debug::Text) == 0 || d.textColumns == 0 || d.textRows == 0) {
    return;
  }
  // The grid can change while the overlay is off; the flag stays set until the next draw, so many
  // writes between two draws cost one render and upload.
  if (d.textDirty) {
    const QImage image = renderTextImage(d);
    if (d.textTexture == 0 || d.textTextureWidth != image.width() || d.textTextureHeight != image.height()) {
      deleteTexture(d, d.textTexture);
      d.textTexture = genTexture(d);
      d.gl->glBindTexture(GL_TEXTURE_2D, d.textTexture);
      d.gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
      applySamplerFlags(d, sampler::Point | sampler::UvwClamp, false);
      d.textTextureWidth = image.width();
      d.textTextureHeight = image.height();
    }
    d.gl->glBindTexture(GL_TEXTURE_2D, d.textTexture);
    // The row length is context state that another upload may have changed; 0 means rows exactly
    // as wide as the image.
    d.gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    d.gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                          image.constBits());
    d.textDirty = false;
  }
  d.gl->glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
  // GL counts y from the bottom, so this offset pins the overlay to the top: a height of 700 and a
  // 688-pixel texture give y 12.
  d.gl->glViewport(0, height - d.textTextureHeight, d.textTextureWidth, d.textTextureHeight);
  (void)width;
  d.gl->glDisable(GL_SCISSOR_TEST);
  d.gl->glDisable(GL_DEPTH_TEST);
  d.gl->glDisable(GL_CULL_FACE);
  d.gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  d.gl->glEnable(GL_BLEND);
  d.gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  d.gl->glUseProgram(d.textProgram);
  d.gl->glActiveTexture(GL_TEXTURE0);
  d.gl->glBindTexture(GL_TEXTURE_2D, d.textTexture);
  d.gl->glUniform1i(d.gl->glGetUniformLocation(d.textProgram, "s_text"), 0);
  d.gl->glBindVertexArray(d.vertexArray);
  d.gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Blending is switched off again, but the scissor, depth, culling and colour mask settings stay
  // as set above for whatever draws next.
  d.gl->glDisable(GL_BLEND);
}

}  // namespace internal

using namespace internal;

void setDebug(std::uint32_t flags) {
  if (Device* d = device()) {
    d->debugFlags = flags;
  }
}

void dbgTextClear(std::uint8_t attribute) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  for (auto& cell : d->textCells) {
    // Comparing first keeps clearing an already clear grid from causing another render and upload.
    if (cell.first != ' ' || cell.second != attribute) {
      cell = {' ', attribute};
      d->textDirty = true;
    }
  }
}

void dbgTextPrintf(std::uint16_t x, std::uint16_t y, std::uint8_t attribute, const char* format, ...) {
  Device* d = device();
  if (d == nullptr || format == nullptr || y >= d->textRows) {
    return;
  }
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // Text is cut at the right edge, not wrapped: "abc" at x 78 of 80 columns fills cells 78 and 79.
  // The local buffer also limits one call to 511 characters.
  for (int i = 0; text[i] != '\0' && x + i < d->textColumns; ++i) {
    auto& cell = d->textCells[static_cast<std::size_t>(y * d->textColumns + x + i)];
    if (cell.first != text[i] || cell.second != attribute) {
      cell = {text[i], attribute};
      d->textDirty = true;
    }
  }
}

}  // namespace velto::map::bgfx
