#pragma once
// What every fuzz target defines: one input in, no crash, hang, leak or broken property out.
// The same function runs under libFuzzer (the fuzz preset) and under the corpus replay test.

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace airtime::fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Aborts with `what` on stderr: a broken property is a crash to the fuzzer.
[[noreturn]] void Broken(const char* what);

}  // namespace airtime::fuzz
