/*
 * Starts outside programs and answers the device service's requests, chiefly opening web
 * addresses. OpenURL checks the scheme, then the rest of the address, and hands an accepted one to
 * the stored opener, which by default runs xdg-open through SpawnDetached. A true result means
 * that the opener accepted the address, not that a page appeared, since the child's exit status is
 * discarded.
 */
#include "engine/device/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace engine {
namespace {

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return p == ((t >= 'A' && t <= 'Z') ? static_cast<char>(t - 'A' + 'a') : t);
         });
}

// Control characters and blanks never belong in an address and would confuse the opener.
bool HasControlOrBlank(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed
    // and count as control characters.
    return u <= 0x20 || u == 0x7f;
  });
}

}  // namespace

bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // Two extra slots: the program name in front and the null pointer that ends the list.
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  // The error comes back as the return value, not through errno.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    LogError("Cannot start '{}': {}", program, std::error_code(rc, std::generic_category()).message());
    return false;
  }
  // Reap the child off the main thread so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool OpenWithXdgOpen(const std::string& url) { return SpawnDetached("xdg-open", {url}); }

Device::Device(DeviceProfile profile, UrlOpener opener) : profile_(std::move(profile)), opener_(std::move(opener)) {}

bool Device::IsAppInstalled(std::string_view package) const {
  return profile_.installedPackages.find(std::string(package)) != profile_.installedPackages.end();
}

bool Device::OpenURL(std::string_view url) {
  std::string_view rest;
  if (StartsWithIgnoreCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithIgnoreCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    LogError("OpenURL: refused '{}': only http:// and https:// addresses are opened", url);
    return false;
  }
  if (rest.empty() || HasControlOrBlank(url)) {
    LogError("OpenURL: refused '{}': {}", url, rest.empty() ? "no host" : "blank or control character");
    return false;
  }
  // Calling an empty std::function would throw.
  if (!opener_) {
    LogError("OpenURL: no opener for '{}'", url);
    return false;
  }
  LogInfo("OpenURL: {}", url);
  if (!opener_(std::string(url))) {
    LogError("OpenURL: could not open '{}'", url);
    return false;
  }
  return true;
}

void Device::Quit() {
  LogInfo("Quit requested");
  quitRequested_ = true;
}

}  // namespace engine
