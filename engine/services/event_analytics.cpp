#include "engine/services/event_analytics.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/services/json_text.h"

namespace engine {
namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  uint32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (u < 0x20) {
          out += fmt::format("\\u{:04x}", u);
        } else if (u >= 0x80) {
          const size_t length = Utf8SequenceLength(text, i);
          if (length == 0) {
            // A JSON file must be valid UTF-8: stray bytes become U+FFFD.
            out += "\\ufffd";
            ++i;
          } else {
            out.append(text.substr(i, length));
            i += length;
          }
          continue;
        } else {
          out += c;
        }
    }
    ++i;
  }
  out += '"';
}

namespace {

int64_t NowUnixMs() {
  using std::chrono::duration_cast, std::chrono::milliseconds, std::chrono::system_clock;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

EventAnalytics::EventAnalytics(std::filesystem::path dataDir, Mode mode) : dataDir_(std::move(dataDir)), mode_(mode) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  if (ec) LogError("EventAnalytics: cannot create the data directory '{}': {}", dataDir_.string(), ec.message());
  worker_ = std::thread([this] { Run(); });
}

EventAnalytics::~EventAnalytics() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void EventAnalytics::RecordEvent(std::string_view name) {
  if (mode_ == Mode::Failing) throw std::runtime_error("analytics not initialised");
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Pending{std::string(name), ++lastQueued_, NowUnixMs()});
  }
  wake_.notify_one();
}

void EventAnalytics::Flush() {
  std::unique_lock lock(mutex_);
  const uint64_t target = lastQueued_;
  written_.wait(lock, [&] { return lastDone_ >= target; });
}

std::string EventAnalytics::FormatLine(std::string_view name, uint64_t seq, int64_t unixMs) {
  std::string line = "{\"event\":";
  AppendJsonString(line, name);
  line += fmt::format(",\"seq\":{},\"t\":{}}}", seq, unixMs);
  return line;
}

void EventAnalytics::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::deque<Pending> batch;
    batch.swap(queue_);
    lock.unlock();
    Write(batch);
    lock.lock();
    lastDone_ = batch.back().seq;
    written_.notify_all();
  }
}

void EventAnalytics::Write(const std::deque<Pending>& batch) {
  std::string text;
  for (const auto& event : batch) {
    text += FormatLine(event.name, event.seq, event.unixMs);
    text += '\n';
  }
  const std::filesystem::path path = EventsFile();
  if (std::string error = AppendToFile(path, text); !error.empty() && !reportedWriteError_) {
    reportedWriteError_ = true;
    LogError("EventAnalytics: cannot write {} event(s) to '{}': {}; later failures are not logged", batch.size(),
             path.string(), error);
  }
}

}  // namespace engine
