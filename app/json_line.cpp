#include "app/json_line.h"

#include <fmt/format.h>

namespace airtime {

namespace {

// The length of the well-formed UTF-8 sequence starting at text[i], or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF are not).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string JsonLine::Quote(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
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
      default:
        if (c < 0x20) {
          out += fmt::format("\\u{:04x}", c);
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (size_t length = Utf8SequenceLength(text, i); length > 0) {
          out.append(text.substr(i, length));
          i += length - 1;
        } else {
          // A byte that is not UTF-8 becomes a lone low surrogate, as Python's surrogateescape reads it
          // back: the line stays valid JSON and the byte stays recognisable.
          out += fmt::format("\\udc{:02x}", c);
        }
    }
  }
  return out + "\"";
}

void JsonLine::Key(std::string_view name) {
  if (body_.size() > 1) body_ += ",";
  body_ += Quote(name) + ":";
}

JsonLine& JsonLine::Field(std::string_view name, std::string_view value) {
  Key(name);
  body_ += Quote(value);
  return *this;
}
JsonLine& JsonLine::Field(std::string_view name, long long value) {
  Key(name);
  body_ += std::to_string(value);
  return *this;
}
JsonLine& JsonLine::Field(std::string_view name, double value) {
  Key(name);
  body_ += fmt::format("{:.4f}", value);
  return *this;
}
JsonLine& JsonLine::Field(std::string_view name, bool value) {
  Key(name);
  body_ += value ? "true" : "false";
  return *this;
}
JsonLine& JsonLine::Field(std::string_view name, engine::Vec3 v) {
  Key(name);
  body_ += fmt::format("[{:.4f},{:.4f},{:.4f}]", v.x, v.y, v.z);
  return *this;
}
JsonLine& JsonLine::Field(std::string_view name, engine::Color c) {
  Key(name);
  body_ += fmt::format("[{:.4f},{:.4f},{:.4f},{:.4f}]", c.r, c.g, c.b, c.a);
  return *this;
}
JsonLine& JsonLine::Null(std::string_view name) {
  Key(name);
  body_ += "null";
  return *this;
}
JsonLine& JsonLine::Raw(std::string_view name, std::string_view json) {
  Key(name);
  body_ += json;
  return *this;
}

}  // namespace airtime
