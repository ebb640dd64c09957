#include "mp3_encoder.h"

#include <lame/lame.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace server {

namespace {

// Speech is mono; 32 kbit/s keeps a short phrase near ten kilobytes and still clear.
constexpr int BitRate = 32;

struct LameClose {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

}  // namespace

std::string Mp3Encoder::Encode(const Pcm& pcm) {
  if (pcm.samples.empty()) {
    throw std::runtime_error("nothing to encode: the phrase gave no sound");
  }
  const std::unique_ptr<lame_global_flags, LameClose> lame(lame_init());
  if (!lame) {
    throw std::runtime_error("lame could not start");
  }
  lame_set_in_samplerate(lame.get(), pcm.sampleRate);
  lame_set_num_channels(lame.get(), 1);
  lame_set_mode(lame.get(), MONO);
  lame_set_brate(lame.get(), BitRate);
  if (lame_init_params(lame.get()) < 0) {
    throw std::runtime_error("lame refused its settings");
  }
  // The size lame's documentation gives as always enough for one call.
  const std::size_t count = pcm.samples.size();
  std::vector<unsigned char> mp3(count + count / 4 + 7200);
  // Mono: the right channel is not read.
  const int written = lame_encode_buffer(lame.get(), pcm.samples.data(), pcm.samples.data(), static_cast<int>(count),
                                         mp3.data(), static_cast<int>(mp3.size()));
  if (written < 0) {
    throw std::runtime_error("lame failed to encode (" + std::to_string(written) + ")");
  }
  const int flushed = lame_encode_flush(lame.get(), mp3.data() + written, static_cast<int>(mp3.size()) - written);
  if (flushed < 0) {
    throw std::runtime_error("lame failed to finish (" + std::to_string(flushed) + ")");
  }
  std::string file(reinterpret_cast<const char*>(mp3.data()), static_cast<std::size_t>(written + flushed));
  // A file is complete only with the closing tag frame, written over the room lame kept at the start.
  std::vector<unsigned char> tag(8192);
  const std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
  if (tagSize > 0 && tagSize <= tag.size() && tagSize <= file.size()) {
    file.replace(0, tagSize, reinterpret_cast<const char*>(tag.data()), tagSize);
  }
  return file;
}

}  // namespace server
