/*
 * Gives delayed, configurable answers for platform start-up, the consent check and the dependency
 * check. Each call queues its work through Later, and Update passes it to the worker thread once
 * answerSeconds have gone by, so without frames nothing is answered. The consent check succeeds
 * only after an initialisation has succeeded; the dependency check needs no earlier call.
 */
#include "engine/services/analytics_platform.h"

#include "engine/core/log.h"
#include "engine/device/device.h"

namespace engine {

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::kAvailable:
      return "Available";
    case DependencyStatus::kUnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::kUnavailableUpdateRequired:
      return "UnavailableUpdateRequired";
    case DependencyStatus::kUnavailableOther:
      return "UnavailableOther";
  }
  // Values outside the enum are reported like kUnavailableOther.
  return "UnavailableOther";
}

std::vector<std::string> RequiredConsentsFor(std::string_view region) {
  // The match is exact and case-sensitive: "EU" falls through to the empty list, meaning no
  // consent is required.
  if (region == "eu") return {"gdpr"};
  if (region == "cn") return {"pipl"};
  return {};
}

// The worker reads config_, not the moved-from parameter, which works because config_ is declared
// before worker_.
AnalyticsPlatform::AnalyticsPlatform(World& world, AnalyticsPlatformConfig config)
    : world_(world), config_(std::move(config)), worker_(config_.lockstep) {}

void AnalyticsPlatform::Later(std::function<void()> work) {
  worker_.Enqueue(world_.time().unscaledTime + config_.answerSeconds, std::move(work));
}

void AnalyticsPlatform::InitializeAsync(Done done) {
  const Device* device = world_.GetService<Device>();
  // Read when the call is made and captured as a bool, so the worker does not touch the world. A
  // missing Device counts as online.
  const bool offline = device && !device->Profile().internetReachable;
  Later([this, offline, done = std::move(done)] {
    // A failure leaves initialized_ as it was, so an earlier success still stands.
    if (config_.fault == AnalyticsFault::kInitialize || offline) {
      if (done)
        done(PlatformError{false, offline ? "Services initialization failed: no internet connection"
                                          : "Services initialization failed: the platform could not be reached"});
      return;
    }
    initialized_ = true;
    if (done) done(std::nullopt);
  });
}

void AnalyticsPlatform::CheckForRequiredConsents(ConsentsDone done) {
  Later([this, done = std::move(done)] {
    if (!done) return;
    // Tested when the answer is given, not when it is asked for, so a call made during
    // initialisation can still succeed if that has finished by then.
    if (!initialized_) {
      done({}, PlatformError{false, "The services platform is not initialized"});
    } else if (config_.fault == AnalyticsFault::kConsentCheck) {
      // The true flag sets this apart as a consent-check failure; the other errors here carry
      // false.
      done({}, PlatformError{true, "Consent check failed: the consent service did not answer"});
    } else {
      done(RequiredConsentsFor(config_.region), std::nullopt);
    }
  });
}

void AnalyticsPlatform::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  Later([this, done = std::move(done)] {
    if (done)
      done(config_.fault == AnalyticsFault::kDependencies ? DependencyStatus::kUnavailableMissing
                                                          : DependencyStatus::kAvailable);
  });
}

void AnalyticsPlatform::Update(float /*dt*/) { worker_.Update(world_.time().unscaledTime); }

AnalyticsPlatform& InstallAnalyticsPlatform(World& world, AnalyticsPlatformConfig config) {
  // The existing instance is returned and the new config is dropped.
  if (AnalyticsPlatform* existing = world.GetService<AnalyticsPlatform>()) {
    LogError("InstallAnalyticsPlatform: this world already has one; the second one is refused");
    return *existing;
  }
  return world.AddService(std::make_unique<AnalyticsPlatform>(world, std::move(config)));
}

}  // namespace engine
