/*
 * Speaks a text by running espeak-ng as a child process and reading the WAV it writes to its
 * standard output. Speak makes three pipes, starts the child on them and hands the parent's ends
 * to Exchange, which moves all the data until both outputs end or the time runs out. Speak then
 * collects the exit status, and ParseWave turns the bytes into samples only if the program
 * succeeded. The Fd objects close the pipes on every way out, including exceptions.
 */
#include "speech_synth.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#ifndef ORVESSA_ESPEAK_NG_PROGRAM
#error "ORVESSA_ESPEAK_NG_PROGRAM must be defined by the build"
#endif

extern char** environ;

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

// Far beyond the longest phrase, which takes a fraction of a second.
constexpr auto SpeakTimeout = std::chrono::seconds(60);
constexpr std::size_t MaxErrorText = 4096;

// Owns one file descriptor, with -1 for none. Copying is ruled out because two owners would close
// the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd; }
  void Reset(int value) {
    Close();
    fd = value;
  }
  void Close() {
    if (fd >= 0) {
      close(fd);
      // Forgetting the number makes a second Close do nothing and lets poll skip this entry.
      fd = -1;
    }
  }

 private:
  int fd;
};

// Both ends close on exec, so no other child started meanwhile keeps one open.
void MakePipe(Fd& readEnd, Fd& writeEnd) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  readEnd.Reset(ends[0]);
  writeEnd.Reset(ends[1]);
}

struct Output {
  std::string out;
  std::string err;
};

// Feeds `input` and collects both outputs at once, so neither side waits on a full pipe.
Output Exchange(Fd& input, Fd& out, Fd& err, const std::string& text, pid_t child) {
  Output output;
  std::size_t written = 0;
  if (text.empty()) {
    input.Close();
  }
  fcntl(input.Get(), F_SETFL, O_NONBLOCK);
  const auto deadline = Clock::now() + SpeakTimeout;
  char buffer[65536];
  // Only the two outputs decide the end: the child may stop reading its input early and still have
  // sound to deliver.
  while (out.Get() >= 0 || err.Get() >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      // Without the kill, the waitpid in Speak would go on waiting for a child that may never end.
      kill(child, SIGKILL);
      throw std::runtime_error("espeak-ng took longer than " + std::to_string(SpeakTimeout.count()) + " s");
    }
    // A closed descriptor is -1 here, which poll ignores, leaving its revents at 0, so the three
    // places keep their meaning.
    pollfd fds[3] = {{input.Get(), POLLOUT, 0}, {out.Get(), POLLIN, 0}, {err.Get(), POLLIN, 0}};
    if (poll(fds, 3, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
      // The pipe may take only part of the text; `written` keeps the place for the next round.
      const ssize_t n = write(input.Get(), text.data() + written, text.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = text.size();  // the reader went away
      // Closing the pipe is how the child learns that its text is complete.
      if (written == text.size()) input.Close();
    }
    for (int i = 1; i < 3; ++i) {
      // A hang-up can come with data still in the pipe, so reading goes on until read gives 0.
      if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) {
        Fd& fd = i == 1 ? out : err;
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n > 0) {
          std::string& into = i == 1 ? output.out : output.err;
          // Error text past the limit is still read but dropped, because a full pipe would block
          // the child. The limit is tested before the append, so one last block may go beyond it.
          if (i == 1 || into.size() < MaxErrorText) into.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          fd.Close();
        }
      }
    }
  }
  return output;
}

// Reads a little-endian number from the last byte to the first: 22 56 00 00 in hex gives 0x5622,
// which is 22050. The cast to unsigned char keeps bytes from 0x80 up from turning negative. The
// caller makes sure that `at` + `bytes` lies within the data.
std::uint32_t Little(const std::string& data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The program writes its WAV to a pipe, so the sizes in the header are placeholders: the data
// chunk runs to the end.
Pcm ParseWave(const std::string& wave) {
  if (wave.size() < 12 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(8, 4, "WAVE") != 0) {
    throw std::runtime_error("espeak-ng did not write a WAV");
  }
  Pcm pcm;
  std::size_t at = 12;
  while (at + 8 <= wave.size()) {
    const std::string id = wave.substr(at, 4);
    const std::uint32_t size = Little(wave, at + 4, 4);
    // The format fields take 16 bytes after the 8 of the chunk header, hence the 24.
    if (id == "fmt " && at + 24 <= wave.size()) {
      const auto format = Little(wave, at + 8, 2);
      const auto channels = Little(wave, at + 10, 2);
      const auto bits = Little(wave, at + 22, 2);
      if (format != 1 || channels != 1 || bits != 16) {
        throw std::runtime_error("espeak-ng wrote a WAV other than 16-bit mono PCM");
      }
      pcm.sampleRate = static_cast<int>(Little(wave, at + 12, 4));
    } else if (id == "data") {
      // Samples without a rate are of no use, so data ahead of the format ends in the exception
      // below.
      if (pcm.sampleRate <= 0) {
        break;
      }
      // With the chunk at 36 in a WAV of 1044 bytes, the samples begin at 44 and there are (1044 -
      // 44) / 2 = 500. An odd last byte is dropped.
      const std::size_t count = (wave.size() - (at + 8)) / 2;
      pcm.samples.resize(count);
      for (std::size_t i = 0; i < count; ++i) {
        pcm.samples[i] = static_cast<short>(Little(wave, at + 8 + 2 * i, 2));
      }
      return pcm;
    }
    // Chunks begin at even offsets, so one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  throw std::runtime_error("espeak-ng wrote a WAV without its format or data");
}

}  // namespace

Pcm SpeechSynth::Speak(const SpeakingVoice& voice, const std::string& text) {
  Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
  MakePipe(inRead, inWrite);
  MakePipe(outRead, outWrite);
  MakePipe(errRead, errWrite);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not close on exec, so the child keeps these three while the pipe
  // ends themselves close.
  posix_spawn_file_actions_adddup2(&actions, inRead.Get(), 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), 2);
  // The arguments need writable memory that lasts until the spawn, so each one is a named string
  // here.
  std::string program = ORVESSA_ESPEAK_NG_PROGRAM;
  std::string voiceArg = voice.espeakVoice;
  std::string speed = std::to_string(voice.wordsPerMinute);
  std::string pitch = std::to_string(voice.pitch);
  std::string v = "-v", s = "-s", p = "-p", toStdout = "--stdout";
  // Without "-m" the text is plain: markup in it is spoken or skipped, never obeyed.
  char* argv[] = {program.data(), v.data(),     voiceArg.data(), s.data(), speed.data(),
                  p.data(),       pitch.data(), toStdout.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // posix_spawn returns its error number and does not report it through errno.
    throw std::runtime_error("cannot run " + program + ": " + std::strerror(spawned));
  }
  // The parent must drop its copies of the child's ends: while it held a write end open, the reads
  // would never see the end of the output.
  inRead.Close();
  outWrite.Close();
  errWrite.Close();

  Output output;
  try {
    // The program reads its text to the end and speaks it whole, as from a file.
    output = Exchange(inWrite, outRead, errRead, text + "\n", child);
  } catch (...) {
    // Collects the ended child so that it does not stay behind as a zombie; the exception then
    // goes on to the caller.
    waitpid(child, nullptr, 0);
    throw;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal counts as failed too. The message shows the raw wait status, so on
  // Linux an exit code of 1 appears as 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("espeak-ng failed (status " + std::to_string(status) + "): " + output.err);
  }
  return ParseWave(output.out);
}

}  // namespace server
