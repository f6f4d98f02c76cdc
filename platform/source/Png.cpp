#include "platform/Png.h"

#include "FileBytes.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace Rv::Platform {

namespace {

constexpr s64 kMaxSize = 0x7FFFFFFF;
// Deflate expands no stream by much more than 1032:1, so a file cannot hold
// image data beyond this many times its own size.
constexpr s64 kMaxInflation = 1100;

// libpng's last message on this thread, for decodePng's `error`.
thread_local char t_reason[256];

// libpng reports errors by calling this, which does not return: it jumps
// back to the setjmp of the running decode or encode. Nothing between the
// two has a destructor to run.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
  std::snprintf(t_reason, sizeof t_reason, "%s", message && *message ? message : "damaged PNG file");
  png_longjmp(png, 1);
}

// Warnings are about chunks the reader leaves out anyway.
void onWarning(png_structp, png_const_charp) {}

// The state a decode or an encode shares with libpng's callbacks. It lives
// in the caller's frame and the function that calls setjmp reaches it
// through a pointer only, so a jump back leaves it as it was.
struct Job {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Reading: the file and the read position.
  const u8* file = nullptr;
  s64 fileSize = 0;
  s64 at = 0;
  Image* image = nullptr;
  s32 maxSide = 0;
  // Writing: the pixels and the file being built.
  s32 width = 0;
  s32 height = 0;
  const u8* rgba = nullptr;
  DynamicArray<u8>* out = nullptr;
  // Row pointers into the image or the pixels.
  DynamicArray<png_bytep> rows;
};

void readBytes(png_structp png, png_bytep out, size_t count) {
  Job* job = static_cast<Job*>(png_get_io_ptr(png));
  if (job->fileSize - job->at < s64(count)) png_error(png, "the file is truncated");
  std::memcpy(out, job->file + job->at, count);
  job->at += s64(count);
}

void writeBytes(png_structp png, png_bytep data, size_t count) {
  Job* job = static_cast<Job*>(png_get_io_ptr(png));
  if (s64(count) > kMaxSize - job->out->count()) png_error(png, "the file would be larger than 2 GiB");
  job->out->addArray(StaticArray<const u8>(data, s32(count)));
}

void flushNothing(png_structp) {}

void fail(png_structp png, const char* reason) { png_error(png, reason); }

// The libpng part of a decode; false after any error libpng or the checks
// raise, with t_reason set.
bool decodeSteps(Job* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png))) return false;

  // Damage anywhere is an error: CRCs of every chunk, and the faults libpng
  // would otherwise pass over (extra image data, a bad Adler-32).
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_benign_errors(png, 0);
  // Only the chunks that make the pixels are read; the others (colour
  // profiles, gamma, text) are skipped after their CRC check.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_read_fn(png, job, &readBytes);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (s64(width) > job->maxSide || s64(height) > job->maxSide)
    fail(png, detail::sideRefusal(width, height, job->maxSide));
  if (s64(width) * s64(height) > kMaxSize / 4) fail(png, "the image is too large");
  // The filtered rows the image data must inflate to (each with its filter
  // byte; interlacing adds less than that again).
  const s64 filtered = s64(height) * (s64(png_get_rowbytes(png, info)) + 1);
  if (filtered / kMaxInflation > job->fileSize) fail(png, "the file is too short for its image size");

  // Everything to 8-bit RGBA: palette entries and grey values expanded,
  // tRNS turned into alpha, 16-bit samples rounded, opaque alpha added
  // where the image has none.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 4 || png_get_bit_depth(png, info) != 8)
    fail(png, "the image does not convert to 8-bit RGBA");

  Image& image = *job->image;
  image.width = s32(width);
  image.height = s32(height);
  image.rgba.resize(s32(s64(width) * s64(height) * 4));
  job->rows.resize(s32(height));
  for (png_uint_32 y = 0; y < height; ++y) job->rows[s32(y)] = image.rgba.items() + s64(y) * width * 4;
  png_read_image(png, job->rows.items());
  // The rest of the file up to IEND, so that damage there is found too.
  png_read_end(png, nullptr);
  return true;
}

bool decodePngInto(StaticArray<const u8> file, Image& image, const char** error, s32 maxSide) {
  Job job;
  job.maxSide = maxSide;
  job.file = file.items();
  job.fileSize = file.count();
  job.image = &image;
  if (job.fileSize < 8 || png_sig_cmp(job.file, 0, 8) != 0) {
    *error = "not a PNG file (bad signature)";
    return false;
  }
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  if (!job.png || !job.info) {
    png_destroy_read_struct(&job.png, nullptr, nullptr);
    *error = "libpng could not start";
    return false;
  }
  const bool ok = decodeSteps(&job);
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  if (!ok) *error = t_reason;
  return ok;
}

bool encodeSteps(Job* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, job, &writeBytes, &flushNothing);
  png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  job->rows.resize(job->height);
  // libpng copies each row before filtering it; the pixels stay as they are.
  for (s32 y = 0; y < job->height; ++y) job->rows[y] = const_cast<u8*>(job->rgba) + s64(y) * job->width * 4;
  png_write_image(png, job->rows.items());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool encodePng(s32 width, s32 height, const u8* rgba, DynamicArray<u8>& out) {
  out.removeAll();
  if (width <= 0 || height <= 0 || !rgba) return false;
  if (s64(height) * (1 + s64(width) * 4) > kMaxSize) return false;
  Job job;
  job.width = width;
  job.height = height;
  job.rgba = rgba;
  job.out = &out;
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &onError, &onWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  if (!job.png || !job.info) {
    png_destroy_write_struct(&job.png, nullptr);
    return false;
  }
  const bool ok = encodeSteps(&job);
  png_destroy_write_struct(&job.png, &job.info);
  if (!ok) out.removeAll();
  return ok;
}

bool writePng(const char* path, s32 width, s32 height, const u8* rgba) {
  DynamicArray<u8> file;
  if (!encodePng(width, height, rgba, file)) return false;
  return detail::writeFileBytes(path, file.items(), file.count());
}

bool decodePng(StaticArray<const u8> file, Image& image, const char** error, s32 maxSide) {
  return detail::decodeImage(&decodePngInto, file, image, error, maxSide);
}

bool readPng(const char* path, Image& image, const char** error, s32 maxSide) {
  return detail::readImage(&decodePngInto, path, image, error, maxSide);
}

}  // namespace Rv::Platform
