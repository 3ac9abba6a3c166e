#include "engine/services/consent_sdk.h"

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/device/device.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/page_keys.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// These two words are the whole file format: Answer writes them and the constructor compares
// against them, so changing one makes answers already kept unreadable.
constexpr std::string_view kConsentText = "consent";
constexpr std::string_view kDoNotConsentText = "do-not-consent";
constexpr int kConsentFormLayer = 10;

GameObject& Label(World& world, const char* name, GameObject& parent, std::string text, int size, UiPoint anchor,
                  UiPoint box, UiPoint position) {
  GameObject& o = world.CreateObject(name, &parent);
  auto& label = o.AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = size;
  label.color = Color{0.1f, 0.1f, 0.12f, 1};
  RectOf(o).Place(anchor, box, position);
  return o;
}

}  // namespace

std::string_view ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::kUnknown:
      return "Unknown";
    case ConsentStatus::kNotRequired:
      return "NotRequired";
    case ConsentStatus::kRequired:
      return "Required";
    case ConsentStatus::kObtained:
      return "Obtained";
  }
  return "Unknown";
}

void ConsentForm::Show(ConsentDone onDismissed) { sdk_->ShowForm(std::move(onDismissed)); }

KeptConsent ParseKeptConsent(std::string_view content) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const size_t first = content.find_first_not_of(kBlanks);
  content = first == std::string_view::npos ? std::string_view() : content.substr(first);
  content = content.substr(0, content.find_last_not_of(kBlanks) + 1);
  if (content == kConsentText) return {ConsentChoice::kConsent, false};
  if (content == kDoNotConsentText) return {ConsentChoice::kDoNotConsent, false};
  return {ConsentChoice::kDoNotConsent, true};
}

ConsentSdk::ConsentSdk(World& world, ConsentSdkConfig config)
    : world_(world), config_(std::move(config)), worker_(config_.lockstep) {
  const std::filesystem::path file = AnswerFile();
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
  // An answer is one word; a longer file is damage whatever follows. A FIFO or a device in its place is
  // refused before anything is read.
  constexpr size_t kLongestAnswer = 256;
  TextFileRead read = ReadTextFile(file, kLongestAnswer);
  if (!read.text) {
    choice_ = ConsentChoice::kDoNotConsent;
    LogError("Consent SDK: {}: cannot be read: {}; read as '{}' until the player answers again", file.string(),
             read.error, kDoNotConsentText);
    return;
  }
  const std::string& content = *read.text;
  const KeptConsent kept = ParseKeptConsent(content);
  choice_ = kept.choice;
  if (kept.damaged) {
    std::string shown = content.substr(0, content.find('\n'));
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    LogError("Consent SDK: {}: '{}' is not '{}' or '{}'; read as '{}' until the player answers again", file.string(),
             shown, kConsentText, kDoNotConsentText, kDoNotConsentText);
  }
}

std::filesystem::path ConsentSdk::AnswerFile() const {
  // The constructor, Answer and Reset test for the empty path before they touch the disk.
  return config_.dataDir.empty() ? std::filesystem::path() : config_.dataDir / kFileName;
}

void ConsentSdk::Later(std::function<void()> work) {
  // The due time is absolute: a call at 12.0 s with the default 0.3 s delay is due at 12.3 s.
  worker_.Enqueue(world_.time().unscaledTime + config_.answerSeconds, std::move(work));
}

void ConsentSdk::RequestConsentInfoUpdate(ConsentRequestParameters /*parameters*/, ConsentDone done) {
  // Connectivity is read here, on the calling thread, and copied into the work, so a change during
  // the delay does not alter the answer. A world without a Device service counts as online.
  const Device* device = world_.GetService<Device>();
  const bool offline = device && !device->Profile().internetReachable;
  const bool fails = config_.failure == ConsentFailure::kInfoUpdate;
  Later([this, fails, offline, done = std::move(done)] {
    if (fails || offline) {
      if (done) done(FormError{1, offline ? "no internet connection" : "the consent server could not be reached"});
      return;
    }
    {
      // The lock ends before the callback runs, since `done` may call IsConsentFormAvailable or
      // GetConsentStatus, which take the same non-recursive mutex.
      std::lock_guard lock(mutex_);
      updated_ = true;
    }
    if (done) done(std::nullopt);
  });
}

bool ConsentSdk::IsConsentFormAvailable() const {
  std::lock_guard lock(mutex_);
  return updated_;
}

ConsentStatus ConsentSdk::GetConsentStatus() const {
  std::lock_guard lock(mutex_);
  // A kept answer of either kind outranks the configured status, so declining also reports
  // kObtained.
  return choice_ != ConsentChoice::kNone ? ConsentStatus::kObtained : config_.status;
}

ConsentChoice ConsentSdk::choice() const {
  std::lock_guard lock(mutex_);
  return choice_;
}

void ConsentSdk::LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
  const bool fails = config_.failure == ConsentFailure::kFormLoad;
  Later([this, fails, done = std::move(done)] {
    if (!done) return;
    if (fails) {
      done(nullptr, FormError{2, "no form is configured for this app"});
      return;
    }
    // The form holds a bare pointer to this SDK, so it must not be shown after the SDK is gone.
    done(std::make_shared<ConsentForm>(*this), std::nullopt);
  });
}

void ConsentSdk::ShowForm(ConsentDone onDismissed) {
  std::optional<FormError> failure;
  if (config_.failure == ConsentFailure::kFormShow) {
    failure = FormError{3, "the form could not be presented"};
  } else if (formOnScreen()) {
    // onDismissed_ has room for one callback; refusing a second form keeps the first one's from
    // being overwritten.
    failure = FormError{4, "a form is already on screen"};
  }
  if (failure) {
    // Failures go through the worker too, so the caller hears of them on the same thread as a
    // dismissal, but due at once rather than after answerSeconds.
    worker_.Enqueue(world_.time().unscaledTime, [onDismissed = std::move(onDismissed), error = *failure] {
      if (onDismissed) onDismissed(error);
    });
    return;
  }
  onDismissed_ = std::move(onDismissed);
  BuildFormObjects();
}

void ConsentSdk::BuildFormObjects() {
  GameObject& root = world_.CreateObject("ConsentForm");
  world_.DontDestroyOnLoad(root);
  root.AddComponent<ScreenOverlay>().layer = kConsentFormLayer;
  root.AddComponent<Image>().color = Color{0, 0, 0, 0.72f};
  RectOf(root).Stretch();

  GameObject& card = world_.CreateObject("ConsentFormCard", &root);
  card.AddComponent<Image>().color = Color{0.96f, 0.96f, 0.97f, 1};
  RectOf(card).Place(anchors::kCentre, {820, 460});

  Label(world_, "ConsentFormTitle", card, "Personalised ads", 40, anchors::kTop, {760, 70}, {0, 60});
  Label(world_, "ConsentFormText", card,
        "Airtime and its ad partners would like to use data from this device to show ads that suit you.", 24,
        anchors::kCentre, {760, 60}, {0, -60});
  Label(world_, "ConsentFormHint", card, "Ads appear either way. You can change this any time in Settings.", 20,
        anchors::kCentre, {760, 40}, {0, 0});
  if (!config_.privacyPolicyUrl.empty()) {
    GameObject& link = world_.CreateObject("ConsentFormPrivacyPolicy", &card);
    link.AddComponent<Image>().color = Color{0.88f, 0.89f, 0.92f, 1};
    link.AddComponent<Button>().AddListener([this] {
      if (Device* device = world_.GetService<Device>()) device->OpenURL(config_.privacyPolicyUrl);
    });
    RectOf(link).Place(anchors::kCentre, {260, 44}, {0, 55});
    Label(world_, "ConsentFormPrivacyPolicyLabel", link, "Privacy policy", 22, anchors::kCentre, {260, 44}, {0, 0})
        .GetComponent<Text>()
        ->color = Color{0.10f, 0.35f, 0.75f, 1};
  }

  auto button = [&](const char* name, const char* labelName, const char* text, float x, Color color,
                    ConsentChoice choice) {
    GameObject& o = world_.CreateObject(name, &card);
    o.AddComponent<Image>().color = color;
    o.AddComponent<Button>().AddListener([this, choice] { Answer(choice); });
    RectOf(o).Place(anchors::kBottom, {340, 80}, {x, -80});
    GameObject& l = world_.CreateObject(labelName, &o);
    auto& label = l.AddComponent<Text>();
    label.text = text;
    label.fontSize = 28;
    RectOf(l).Stretch();
  };
  button("ConsentFormConsent", "ConsentFormConsentLabel", "Consent", 185, Color{0.10f, 0.45f, 0.85f, 1},
         ConsentChoice::kConsent);
  button("ConsentFormDoNotConsent", "ConsentFormDoNotConsentLabel", "Do not consent", -185,
         Color{0.35f, 0.37f, 0.42f, 1}, ConsentChoice::kDoNotConsent);
  // The arrows and Enter answer it; Escape does not, for closing it is no answer.
  root.AddComponent<PageKeys>();
  form_ = Handle<GameObject>(&root);
  LogInfo("Consent SDK: the consent form is on screen");
}

void ConsentSdk::Answer(ConsentChoice choice) {
  if (choice == ConsentChoice::kNone) return;
  {
    std::lock_guard lock(mutex_);
    choice_ = choice;
  }
  if (GameObject* form = form_.Get()) world_.Destroy(*form);
  form_.Reset();
  LogInfo("Consent SDK: the player chose '{}'", choice == ConsentChoice::kConsent ? kConsentText : kDoNotConsentText);
  if (answerListener_) answerListener_(choice);
  ConsentDone done = std::move(onDismissed_);
  onDismissed_ = nullptr;
  const std::filesystem::path file = AnswerFile();
  worker_.Enqueue(world_.time().unscaledTime, [file, choice, done = std::move(done)] {
    if (!file.empty()) {
      const std::string text = std::string(choice == ConsentChoice::kConsent ? kConsentText : kDoNotConsentText) + "\n";
      if (std::string error = ReplaceFile(file, text); !error.empty()) {
        LogError("Consent SDK: cannot keep the answer in {}: {}; it lasts this run only", file.string(), error);
      }
    }
    if (done) done(std::nullopt);
  });
}

void ConsentSdk::Reset() {
  {
    std::lock_guard lock(mutex_);
    choice_ = ConsentChoice::kNone;
    updated_ = false;
  }
  std::error_code ec;
  // Removing a file that does not exist is not an error here, so a reset without a kept answer is
  // harmless.
  if (const auto file = AnswerFile(); !file.empty()) std::filesystem::remove(file, ec);
  LogInfo("Consent SDK: consent information reset");
}

void ConsentSdk::ShowPrivacyOptionsForm(ConsentDone onDismissed) { ShowForm(std::move(onDismissed)); }

void ConsentSdk::Update(float /*dt*/) { worker_.Update(world_.time().unscaledTime); }

ConsentSdk& InstallConsentSdk(World& world, ConsentSdkConfig config) {
  // The existing SDK keeps its own configuration; the one passed in is dropped.
  if (ConsentSdk* existing = world.GetService<ConsentSdk>()) {
    LogError("InstallConsentSdk: this world already has a consent SDK; the second one is refused");
    return *existing;
  }
  return world.AddService(std::make_unique<ConsentSdk>(world, std::move(config)));
}

}  // namespace engine
