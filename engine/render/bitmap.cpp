/*
 * Turns picture files or bytes into premultiplied ARGB pixels and writes such pixels out as PNG.
 * Both decoding entries hand SDL_image's surface to FromSurface, which checks it, converts it to
 * one format and premultiplies it. Writing goes the other way through Cairo, which takes the same
 * pixel layout, and failures along these paths are thrown as Error.
 */
#include "engine/render/bitmap.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <memory>

#include "engine/core/error.h"
#include "engine/files/files.h"

namespace engine {

Bitmap Bitmap::Flattened() const {
  Bitmap out = *this;
  // Premultiplied colour over black is the colour itself.
  for (auto& p : out.pixels) p |= 0xFF000000u;
  return out;
}

namespace {

// Takes ownership of loaded, and a null one becomes the decode error, so callers pass the loader's
// result on unchecked.
Bitmap FromSurface(SDL_Surface* loaded, const std::string& path) {
  if (!loaded) throw Error("cannot decode picture " + path + ": " + IMG_GetError());
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> owned(loaded, SDL_FreeSurface);
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> argb(
      SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  if (!argb) throw Error("cannot convert picture " + path + ": " + SDL_GetError());
  Bitmap out(argb->w, argb->h);
  SDL_LockSurface(argb.get());
  for (int y = 0; y < argb->h; ++y) {
    // The pitch is in bytes and may exceed four per pixel, so rows are stepped in bytes before the
    // cast.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                             std::size_t(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      // Adding 127 rounds to nearest: 3 at alpha 128 gives 511 / 255 = 2, where plain division
      // gives 1. Alpha 255 leaves a channel unchanged, and no result exceeds alpha.
      auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      out.pixels[std::size_t(y) * out.width + x] = (a << 24) | (premultiply((p >> 16) & 0xFF) << 16) |
                                                   (premultiply((p >> 8) & 0xFF) << 8) | premultiply(p & 0xFF);
    }
  }
  SDL_UnlockSurface(argb.get());
  return out;
}

}  // namespace

Bitmap Bitmap::Decode(const std::string& path) { return FromSurface(IMG_Load(path.c_str()), path); }

Bitmap Bitmap::DecodeBytes(std::string_view bytes, const std::string& name) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) throw Error("cannot read picture " + name + ": " + SDL_GetError());
  // The 1 makes SDL_image close rw, even when decoding fails.
  return FromSurface(IMG_Load_RW(rw, 1), name);
}

void Bitmap::WritePng(const std::string& path) const {
  if (width <= 0 || height <= 0) throw Error("cannot write an empty picture to " + path);
  // Cairo only reads the pixels here; the cast does not let it change them.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.data()));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, width * 4);
  std::string png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw Error("cannot encode " + path + ": " + cairo_status_to_string(status));
  }
  // Reached only with the whole PNG in memory, so a failed encoding leaves the file at path
  // untouched.
  WriteFileAtomic(path, png);
}

}  // namespace engine
