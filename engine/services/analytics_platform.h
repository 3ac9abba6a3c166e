#pragma once
// Stand-ins for the platform services the start scenes ask before anything
// else, installed as one world service: the game-services platform
// (initialise, then ask its analytics service which consents the player's
// region requires) and the event-analytics SDK's check of its platform
// dependencies. Every answer comes on a thread of the service's own; callers
// post game work to the main thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/services/sdk_worker.h"

namespace engine {

// Which call fails (the command line's --analytics-fault).
enum class AnalyticsFault {
  kNone,
  kInitialize,    // the platform's initialisation fails (an ordinary failure)
  kConsentCheck,  // the analytics service reports a consent-check failure
  kDependencies,  // the event-analytics SDK's dependencies are missing
};

enum class DependencyStatus { kAvailable, kUnavailableMissing, kUnavailableUpdateRequired, kUnavailableOther };

// "Available", "UnavailableMissing", ...
std::string_view DependencyStatusName(DependencyStatus status);

struct PlatformError {
  // A consent-check failure of the analytics service, as opposed to any other failure.
  bool consentCheck = false;
  std::string message;
};

struct AnalyticsPlatformConfig {
  // The player's region: "eu" requires "gdpr", "cn" requires "pipl", anything else nothing.
  std::string region = "eu";
  AnalyticsFault fault = AnalyticsFault::kNone;
  // Unscaled game seconds from a call to its answer.
  double answerSeconds = 0.2;
  bool lockstep = true;
};

// The consents a region requires, as the analytics service names them.
std::vector<std::string> RequiredConsentsFor(std::string_view region);

class AnalyticsPlatform final : public WorldSystem {
 public:
  using Done = std::function<void(std::optional<PlatformError>)>;
  using ConsentsDone = std::function<void(std::vector<std::string>, std::optional<PlatformError>)>;

  AnalyticsPlatform(World& world, AnalyticsPlatformConfig config);

  // Initialises the game-services platform; `done` on the service's thread.
  void InitializeAsync(Done done);
  // The consents the region requires; fails when the platform was never initialised.
  void CheckForRequiredConsents(ConsentsDone done);
  // The event-analytics SDK checks and fixes its platform dependencies.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);

  const AnalyticsPlatformConfig& config() const { return config_; }
  void Update(float dt) override;

 private:
  void Later(std::function<void()> work);

  World& world_;
  const AnalyticsPlatformConfig config_;
  bool initialized_ = false;  // the service's thread only
  SdkWorker worker_;          // last
};

AnalyticsPlatform& InstallAnalyticsPlatform(World& world, AnalyticsPlatformConfig config = {});

}  // namespace engine
