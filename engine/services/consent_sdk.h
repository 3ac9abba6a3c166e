#pragma once
// Stand-in for the ads SDK's consent platform, installed as a world service.
//
// The region's need for consent and the failures come from its
// configuration (the command line's --consent). Like the real SDK it answers
// on a thread of its own: the info-update, form-load and form-dismissed
// callbacks run there; callers post game work to the main thread. It keeps
// the player's answer itself, in consent_sdk.txt in the data directory, and
// reports Obtained once an answer is kept.
//
// A shown form is a panel of scene objects over whatever scene is showing
// (it survives scene loads until answered): "ConsentForm" with the buttons
// "ConsentFormConsent" and "ConsentFormDoNotConsent" and the privacy-policy
// link "ConsentFormPrivacyPolicy".

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/services/sdk_worker.h"

namespace engine {

enum class ConsentStatus { kUnknown, kNotRequired, kRequired, kObtained };
// The answer the SDK keeps.
enum class ConsentChoice { kNone, kConsent, kDoNotConsent };
// Which step of the flow fails (the command line's --consent STATUS,FAILURE).
enum class ConsentFailure { kNone, kInfoUpdate, kFormLoad, kFormShow };

// "Unknown", "NotRequired", "Required", "Obtained".
std::string_view ConsentStatusName(ConsentStatus status);

struct ConsentSdkConfig {
  // What the player's region asks for while no answer is kept.
  ConsentStatus status = ConsentStatus::kNotRequired;
  ConsentFailure failure = ConsentFailure::kNone;
  // Where the answer is kept; empty: in memory only.
  std::filesystem::path dataDir;
  // Unscaled game seconds from a call to its callback.
  double answerSeconds = 0.3;
  // The app's privacy-policy page, opened by the form's link; empty: no link.
  std::string privacyPolicyUrl;
  bool lockstep = true;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

// A kept answer as read back: surrounding blanks and line ends are ignored; anything other than
// one of the two answers is damage, and damage reads as a decline.
struct KeptConsent {
  ConsentChoice choice = ConsentChoice::kNone;
  bool damaged = false;
};
KeptConsent ParseKeptConsent(std::string_view content);

struct FormError {
  int code = 0;
  std::string message;
};

using ConsentDone = std::function<void(std::optional<FormError>)>;

class ConsentSdk;

// A loaded consent form. Show belongs to the main thread.
class ConsentForm {
 public:
  explicit ConsentForm(ConsentSdk& sdk) : sdk_(&sdk) {}
  // Shows the form; `onDismissed` runs on the SDK thread once it is answered, or with the failure.
  void Show(ConsentDone onDismissed);

 private:
  ConsentSdk* sdk_;
};

class ConsentSdk final : public WorldSystem {
 public:
  static constexpr std::string_view kFileName = "consent_sdk.txt";

  // Reads the kept answer (main thread); an unreadable or unknown one is logged and ignored.
  ConsentSdk(World& world, ConsentSdkConfig config);

  // Asks for the region's consent information; `done` on the SDK thread.
  void RequestConsentInfoUpdate(ConsentRequestParameters parameters, ConsentDone done);
  // After a successful update: whether a form is configured for the app.
  bool IsConsentFormAvailable() const;
  ConsentStatus GetConsentStatus() const;
  // Loads a form; `done` on the SDK thread with the form or the failure.
  void LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done);
  // Forgets the kept answer and the consent information.
  void Reset();
  // The privacy options: the same form, shown whatever the status, so a kept answer can be changed.
  void ShowPrivacyOptionsForm(ConsentDone onDismissed);

  // The kept answer (any thread).
  ConsentChoice choice() const;
  bool formOnScreen() const { return form_.Get() != nullptr; }
  // The form's buttons: keeps the answer, closes the form and reports it dismissed. Also the way
  // an answer given elsewhere in the app is kept (no form on screen).
  void Answer(ConsentChoice choice);
  // Told every answer on the main thread, as it is kept.
  void SetAnswerListener(std::function<void(ConsentChoice)> listener) { answerListener_ = std::move(listener); }

  const ConsentSdkConfig& config() const { return config_; }
  std::filesystem::path AnswerFile() const;
  void Update(float dt) override;

 private:
  friend class ConsentForm;
  void ShowForm(ConsentDone onDismissed);
  void BuildFormObjects();
  void Later(std::function<void()> work);

  World& world_;
  const ConsentSdkConfig config_;
  mutable std::mutex mutex_;
  ConsentChoice choice_ = ConsentChoice::kNone;
  bool updated_ = false;
  ConsentDone onDismissed_;                            // main thread
  std::function<void(ConsentChoice)> answerListener_;  // main thread
  Handle<GameObject> form_;
  SdkWorker worker_;  // last: its thread may run work that reads the fields above
};

// Adds the consent SDK to the world (one per world) and returns it.
ConsentSdk& InstallConsentSdk(World& world, ConsentSdkConfig config = {});

}  // namespace engine
