// Frame buffers: the render targets behind them (multisampled with a resolve copy), window
// swap chains, presenting and reading pixels back.

#include "bgfx_gl_device.h"

#include <QOpenGLContext>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace velto::map::bgfx {

namespace internal {

// Deletes the GL objects of a target and zeroes their names, so a second call does nothing. A
// wrapped colour texture is left alone, as its ownership is settled in destroy(FrameBufferHandle).
// The context must be current.
void destroyTarget(Device& d, Target& target) {
  for (GLuint* fbo : {&target.fbo, &target.resolveFbo}) {
    if (*fbo != 0) {
      d.gl->glDeleteFramebuffers(1, fbo);
      --g_liveGlObjects;
      *fbo = 0;
    }
  }
  for (GLuint* rb : {&target.color, &target.depth, &target.resolveColor}) {
    if (*rb != 0) {
      d.gl->glDeleteRenderbuffers(1, rb);
      --g_liveGlObjects;
      *rb = 0;
    }
  }
  target.width = target.height = 0;
}

namespace {

// Allocates storage for one attachment. The caller owns the name and gives it back through
// destroyTarget, which keeps the live object count even.
GLuint makeRenderbuffer(Device& d, GLenum format, int samples, int width, int height) {
  GLuint rb = 0;
  d.gl->glGenRenderbuffers(1, &rb);
  ++g_liveGlObjects;
  d.gl->glBindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 1) {
    d.gl->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  } else {
    d.gl->glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  }
  return rb;
}

// Leaves the new frame buffer bound, which createTarget relies on when it checks completeness
// straight afterwards.
GLuint makeFramebuffer(Device& d, GLuint color, GLuint depth) {
  GLuint fbo = 0;
  d.gl->glGenFramebuffers(1, &fbo);
  ++g_liveGlObjects;
  d.gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  d.gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  if (depth != 0) {
    // Depth and stencil share one renderbuffer, matching the packed GL_DEPTH24_STENCIL8 format
    // that createTarget allocates.
    d.gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  return fbo;
}

}  // namespace

// Builds the render target from scratch, freeing what it held before, so the same call also serves
// to resize one. On failure it returns false and leaves no GL objects behind.
bool createTarget(Device& d, Target& target, int width, int height, int samples, bool withDepth) {
  destroyTarget(d, target);
  GLint maxSamples = 1;
  d.gl->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The driver's limit caps the sample count: 8 asked for with a limit of 4 gives 4, and 0 gives
  // 1.
  samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
  // A renderbuffer of zero size would make the frame buffer incomplete, so each side is at least
  // one pixel.
  target.width = std::max(width, 1);
  target.height = std::max(height, 1);
  target.samples = samples;
  target.color = makeRenderbuffer(d, GL_RGBA8, samples, target.width, target.height);
  if (withDepth) {
    target.depth = makeRenderbuffer(d, GL_DEPTH24_STENCIL8, samples, target.width, target.height);
  }
  target.fbo = makeFramebuffer(d, target.color, target.depth);
  bool complete = d.gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // glReadPixels cannot read a multisampled frame buffer, so such a target gets a single-sampled
  // copy to resolve into. It holds colour only, because depth is not read back.
  if (complete && samples > 1) {
    target.resolveColor = makeRenderbuffer(d, GL_RGBA8, 1, target.width, target.height);
    target.resolveFbo = makeFramebuffer(d, target.resolveColor, 0);
    complete = d.gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  d.gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    // Also frees a multisampled half that was complete when its resolve copy was not.
    destroyTarget(d, target);
  }
  return complete;
}

namespace {

// The single-sampled frame buffer holding the target's last picture.
GLuint resolveTarget(Device& d, const Target& target) {
  // No resolve copy means the target is single-sampled or wraps a texture, and can be read
  // directly.
  if (target.resolveFbo == 0) {
    return target.fbo;
  }
  d.gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
  d.gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.resolveFbo);
  // Blitting from a multisampled to a single-sampled buffer averages the samples. Source and
  // destination rectangles are equal, as GL requires for such a blit.
  d.gl->glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return target.resolveFbo;
}

}  // namespace

// Copies a target into a window and swaps it. The context stays on that window afterwards, so
// frame() moves it back to the main surface once all windows are done.
void presentTarget(Device& d, QWindow* window, const Target& target) {
  // Making the context current on the window comes before the blit because the default frame
  // buffer belongs to the current surface.
  if (window == nullptr || !window->isExposed() || !d.context->makeCurrent(window)) {
    return;
  }
  // Window sizes are in logical units while targets are in pixels: 400 units at a ratio of 1.5 are
  // 600 pixels.
  const int width = std::max(1, static_cast<int>(std::lround(window->width() * window->devicePixelRatio())));
  const int height =
      std::max(1, static_cast<int>(std::lround(window->height() * window->devicePixelRatio())));
  // A multisampled target resolves straight into a window of its own size.
  const bool direct = target.width == width && target.height == height;
  const GLuint source = direct ? target.fbo : resolveTarget(d, target);
  d.gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  d.gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.context->defaultFramebufferObject());
  // Copies without scaling and lines up the top edges. GL rows count from the bottom, so a target
  // 600 high in a window 700 high lands on rows 100 to 700; in a window 500 high it starts at -100
  // and the overhang is clipped.
  d.gl->glBlitFramebuffer(0, 0, target.width, target.height, 0, height - target.height, target.width, height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
  d.context->swapBuffers(window);
}

}  // namespace internal

using namespace internal;

// Makes a second swap chain: an offscreen target that frame() copies into the window after
// drawing. The window is borrowed and is not deleted with the frame buffer. The format argument is
// ignored, since createTarget uses GL_RGBA8 for colour.
FrameBufferHandle createFrameBuffer(void* nwh, std::uint16_t width, std::uint16_t height,
                                    TextureFormat format, TextureFormat depthFormat) {
  Device* d = device();
  auto* window = static_cast<QWindow*>(nwh);
  (void)format;
  // A host context presents by itself, so it gets no further windows. The window must already have
  // its platform handle and an OpenGL surface, or the context could not be made current on it.
  if (d == nullptr || d->hostContext || testSwitches().noSecondSwapChain || window == nullptr ||
      window->handle() == nullptr || window->surfaceType() != QSurface::OpenGLSurface || width == 0 ||
      height == 0 || !makeCurrent(*d)) {
    return {};
  }
  FrameBuffer fb;
  fb.window = window;
  // TextureFormat::Count as the depth format means no depth buffer.
  if (!createTarget(*d, fb.target, width, height, 1, depthFormat != TextureFormat::Count)) {
    return {};
  }
  const std::uint16_t index = d->frameBuffers.add(fb);
  // The handle table did not take the entry, so the target is freed here and the caller receives
  // an invalid handle.
  if (index == kInvalidHandle) {
    destroyTarget(*d, fb.target);
  }
  return {index};
}

// An offscreen target with depth and no window, so it is not presented. Both accepted formats end
// up as the same GL_RGBA8 storage; the other formats are refused.
FrameBufferHandle createFrameBuffer(std::uint16_t width, std::uint16_t height, TextureFormat format) {
  Device* d = device();
  if (d == nullptr || width == 0 || height == 0 ||
      (format != TextureFormat::RGBA8 && format != TextureFormat::BGRA8) || !makeCurrent(*d)) {
    return {};
  }
  FrameBuffer fb;
  if (!createTarget(*d, fb.target, width, height, 1, true)) {
    return {};
  }
  const std::uint16_t index = d->frameBuffers.add(fb);
  if (index == kInvalidHandle) {
    destroyTarget(*d, fb.target);
  }
  return {index};
}

// Wraps one existing render-target texture as the colour attachment, without depth. Width and
// height come from the texture.
FrameBufferHandle createFrameBuffer(std::uint8_t num, const TextureHandle* textures, bool destroyTextures) {
  Device* d = device();
  if (d == nullptr || num != 1 || textures == nullptr || !makeCurrent(*d)) {
    return {};
  }
  const Texture* texture = d->textures.get(textures[0].idx);
  if (texture == nullptr || (texture->flags & texture::Rt) == 0) {
    return {};
  }
  FrameBuffer fb;
  fb.target.width = texture->width;
  fb.target.height = texture->height;
  fb.target.colorTexture = textures[0].idx;
  // Ownership is only noted here; the texture is destroyed together with the frame buffer, not
  // now.
  fb.target.ownsTexture = destroyTextures;
  d->gl->glGenFramebuffers(1, &fb.target.fbo);
  ++g_liveGlObjects;
  d->gl->glBindFramebuffer(GL_FRAMEBUFFER, fb.target.fbo);
  d->gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
  const bool complete = d->gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  d->gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // An incomplete frame buffer is treated like a full table: the GL object is deleted and the
  // handle comes back invalid.
  const std::uint16_t index = complete ? d->frameBuffers.add(fb) : kInvalidHandle;
  if (index == kInvalidHandle) {
    destroyTarget(*d, fb.target);
  }
  return {index};
}

void destroy(FrameBufferHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  // Nothing is released if the context cannot be made current, and the handle then stays valid.
  if (FrameBuffer* fb = d->frameBuffers.get(handle.idx); fb != nullptr && makeCurrent(*d)) {
    if (fb->target.ownsTexture) {
      destroy(TextureHandle{fb->target.colorTexture});
    }
    destroyTarget(*d, fb->target);
    d->frameBuffers.remove(handle.idx);
    // Views that still name this index go back to the main target; otherwise they would draw into
    // a later frame buffer that was given the same index.
    for (View& view : d->views) {
      if (view.frameBuffer.idx == handle.idx) {
        view.frameBuffer = {};
      }
    }
  }
}

// Reads a target into an image with the top row first. An invalid handle selects the back buffer;
// a stale handle or a target without a frame buffer yields a null image.
QImage readPixels(FrameBufferHandle handle) {
  Device* d = device();
  if (d == nullptr || !makeCurrent(*d)) {
    return {};
  }
  const Target* target = &d->backBuffer;
  if (isValid(handle)) {
    const FrameBuffer* fb = d->frameBuffers.get(handle.idx);
    if (fb == nullptr) {
      return {};
    }
    target = &fb->target;
  }
  if (target->fbo == 0) {
    return {};
  }
  // Four bytes per pixel leave no padding at the end of a row, so the image's layout matches what
  // glReadPixels writes with a pack alignment of 4.
  QImage image(target->width, target->height, QImage::Format_RGBA8888);
  d->gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveTarget(*d, *target));
  d->gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  d->gl->glReadPixels(0, 0, target->width, target->height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  d->gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL delivers the bottom row first, so the image is flipped vertically.
  return image.mirrored(false, true);
}

}  // namespace velto::map::bgfx
