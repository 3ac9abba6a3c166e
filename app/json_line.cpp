#include "app/json_line.h"

#include <fmt/format.h>

#include "engine/services/json_text.h"

namespace airtime {

std::string JsonLine::Quote(std::string_view text) {
  std::string out;
  engine::AppendJsonString(out, text, engine::NotUtf8::kLowSurrogate);
  return out;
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
