#include "game/startup/consent_managerz.h"

#include <type_traits>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/world.h"

namespace airtime {

// The handle is resolved only when the posted task runs, so an answer that comes after the
// component is destroyed is dropped. Arguments are stored by decayed type, since a reference
// handed over by the SDK need not outlive its call.
template <class... Args, class F>
std::function<void(Args...)> ConsentManagerz::OnMainThread(F handler) {
  return [queue = world().mainThread(), self = engine::Handle<ConsentManagerz>(this), handler](Args... args) {
    queue->Post([self, handler, ... copies = std::decay_t<Args>(args)] {
      if (ConsentManagerz* m = self.Get()) handler(*m, copies...);
    });
  };
}

engine::ConsentSdk* ConsentManagerz::Sdk() {
  engine::ConsentSdk* sdk = world().GetService<engine::ConsentSdk>();
  if (!sdk) engine::LogError("ConsentManagerz: this world has no consent SDK; no consent form is shown");
  return sdk;
}

void ConsentManagerz::ConsentCall() {
  engine::ConsentSdk* sdk = Sdk();
  if (!sdk) {
    settled_ = true;
    return;
  }
  engine::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  sdk->RequestConsentInfoUpdate(parameters, OnMainThread<std::optional<engine::FormError>>(
                                                [](ConsentManagerz& m, const std::optional<engine::FormError>& e) {
                                                  m.OnConsentInfoUpdated(e);
                                                }));
}

void ConsentManagerz::OnConsentInfoUpdated(const std::optional<engine::FormError>& error) {
  if (error) {
    engine::LogError("ConsentManagerz: consent information update failed: {}", error->message);
    settled_ = true;
    return;
  }
  engine::ConsentSdk* sdk = Sdk();
  if (sdk && sdk->IsConsentFormAvailable()) {
    LoadConsentForm();
  } else {
    settled_ = true;
  }
}

void ConsentManagerz::LoadConsentForm() {
  engine::ConsentSdk* sdk = Sdk();
  if (!sdk) return;
  sdk->LoadConsentForm(OnMainThread<std::shared_ptr<engine::ConsentForm>, std::optional<engine::FormError>>(
      [](ConsentManagerz& m, std::shared_ptr<engine::ConsentForm> form, const std::optional<engine::FormError>& e) {
        m.OnLoadConsentForm(std::move(form), e);
      }));
}

void ConsentManagerz::OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> form,
                                        const std::optional<engine::FormError>& error) {
  if (error) {
    engine::LogError("ConsentManagerz: consent form load failed: {}", error->message);
    settled_ = true;
    return;
  }
  _consentForm = std::move(form);
  engine::ConsentSdk* sdk = Sdk();
  if (!sdk || !_consentForm || sdk->GetConsentStatus() != engine::ConsentStatus::kRequired) {
    settled_ = true;
    return;
  }
  _consentForm->Show(OnMainThread<std::optional<engine::FormError>>(
      [](ConsentManagerz& m, const std::optional<engine::FormError>& e) { m.OnShowForm(e); }));
}

void ConsentManagerz::OnShowForm(const std::optional<engine::FormError>& error) {
  if (error) {
    engine::LogError("ConsentManagerz: consent form show failed: {}", error->message);
    settled_ = true;
    return;
  }
  LoadConsentForm();
}

// _consentForm is left as it is, and a new ConsentCall is needed to run the chain again.
void ConsentManagerz::ResetConsentCaller() {
  if (engine::ConsentSdk* sdk = Sdk()) sdk->Reset();
}

}  // namespace airtime
