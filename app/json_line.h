#pragma once
// Builds one JSON object on one line, for the scenario runner's output.

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace airtime {

class JsonLine {
 public:
  JsonLine& Field(std::string_view name, std::string_view value);
  JsonLine& Field(std::string_view name, const char* value) { return Field(name, std::string_view(value)); }
  JsonLine& Field(std::string_view name, long long value);
  JsonLine& Field(std::string_view name, int value) { return Field(name, static_cast<long long>(value)); }
  JsonLine& Field(std::string_view name, double value);
  JsonLine& Field(std::string_view name, bool value);
  JsonLine& Field(std::string_view name, engine::Vec3 value);
  JsonLine& Field(std::string_view name, engine::Color value);
  JsonLine& Null(std::string_view name);
  // A value already written as JSON (an array or object).
  JsonLine& Raw(std::string_view name, std::string_view json);
  std::string Str() const { return body_ + "}"; }

  static std::string Quote(std::string_view text);

 private:
  void Key(std::string_view name);
  std::string body_ = "{";
};

}  // namespace airtime
