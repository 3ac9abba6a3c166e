/*
 * Opens the OpenAL shared library at run time and fills a table of function pointers from it, all
 * or nothing.
 */
#include "engine/audio/openal_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

namespace {
constexpr const char* kOpenAlFile = "libopenal.so.1";
}  // namespace

std::optional<OpenAlLibrary> LoadOpenAlFrom(const char* file, std::string* error) {
  // RTLD_NOW makes unresolved symbols fail here, not at some later call; RTLD_LOCAL keeps the
  // library's symbols out of other libraries' lookups.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = std::string("cannot load ") + file + ": " + dlerror();
    return std::nullopt;
  }
  OpenAlLibrary lib;
  const char* missing = nullptr;
#define AIRTIME_OPENAL_LOAD(name, type)                    \
  lib.name = reinterpret_cast<type>(dlsym(handle, #name)); \
  if (!lib.name && !missing) missing = #name;
  AIRTIME_OPENAL_FUNCTIONS(AIRTIME_OPENAL_LOAD)
#undef AIRTIME_OPENAL_LOAD
  if (missing) {
    if (error) *error = std::string(file) + " has no " + missing;
    dlclose(handle);
    return std::nullopt;
  }
  // Kept open for the process: devices and contexts outlive any one mixer.
  return lib;
}

const OpenAlLibrary* LoadOpenAl(std::string* error) {
  static std::once_flag once;
  static std::optional<OpenAlLibrary> lib;
  static std::string why;
  // A failure is remembered like a success: later calls do not retry, and each gets the same
  // stored reason.
  std::call_once(once, [] { lib = LoadOpenAlFrom(kOpenAlFile, &why); });
  if (!lib && error) *error = why;
  return lib ? &*lib : nullptr;
}

}  // namespace engine
