/*
 * Finds the window backend's shared library, loads it at run time and asks it for a FrontEnd. When
 * the library or its factory function cannot be had, it logs why and hands back the null front end
 * instead.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <system_error>

#include "engine/core/log.h"
#include "engine/render/front_end.h"

namespace engine {

namespace {

std::filesystem::path ExecutableDir() {
  std::array<char, 4096> buf{};
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // readlink adds no terminator, so the length comes from n. On failure the empty path leaves a
  // bare module name to look for.
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buf.data(), static_cast<size_t>(n))).parent_path();
}

// Next to the executable in the build tree; under lib/airtime once installed.
std::filesystem::path ModulePath() {
  const std::filesystem::path dir = ExecutableDir();
  const std::filesystem::path beside = dir / AIRTIME_OGRE_MODULE_NAME;
  std::error_code ec;
  if (std::filesystem::exists(beside, ec)) return beside;
  const std::filesystem::path installed = dir.parent_path() / "lib" / "airtime" / AIRTIME_OGRE_MODULE_NAME;
  if (std::filesystem::exists(installed, ec)) return installed;
  return beside;
}

}  // namespace

std::unique_ptr<FrontEnd> LoadWindowFrontEnd(const std::filesystem::path& module) {
  // Kept loaded for the process's life: the front end's code and OGRE's atexit handlers live in it.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* why = dlerror();
    LogError("cannot load the window backend {}: {}; running with the null backend", module.string(),
             why ? why : "unknown error");
    return CreateNullFrontEnd();
  }
  using Factory = FrontEnd* (*)();
  // Looked up by its plain text name, so the module must export it unmangled.
  auto factory = reinterpret_cast<Factory>(dlsym(handle, "airtime_create_ogre_front_end"));
  if (!factory) {
    const char* why = dlerror();
    LogError("the window backend {} has no airtime_create_ogre_front_end: {}; running with the null backend",
             module.string(), why ? why : "unknown error");
    return CreateNullFrontEnd();
  }
  // The returned pointer takes ownership of the object the factory made.
  return std::unique_ptr<FrontEnd>(factory());
}

std::unique_ptr<FrontEnd> CreateWindowFrontEnd() { return LoadWindowFrontEnd(ModulePath()); }

}  // namespace engine
