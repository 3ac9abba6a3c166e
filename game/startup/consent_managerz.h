#pragma once
// The consent-form flow (the file and class names are misspelt on purpose:
// scenes use them): lets the consent SDK decide whether its own form
// must be shown, and shows it. The SDK answers on its thread; each callback
// is posted to the main thread and touches only the log, _consentForm and
// the SDK.

#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/services/consent_sdk.h"

namespace airtime {

class ConsentManagerz : public engine::Component {
 public:
  // The form last loaded; none at first.
  std::shared_ptr<engine::ConsentForm> _consentForm;

  // Asks the SDK to update the consent information (not under the age of consent).
  void ConsentCall();
  // An error is logged and ends the flow; else a form is loaded when one is available.
  void OnConsentInfoUpdated(const std::optional<engine::FormError>& error);
  void LoadConsentForm();
  // Keeps the form and shows it while the status is Required.
  void OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> form, const std::optional<engine::FormError>& error);
  // After the form closes a fresh one is loaded.
  void OnShowForm(const std::optional<engine::FormError>& error);
  // Tells the SDK to forget its stored consent information.
  void ResetConsentCaller();
  // The flow has ended without a form on screen now or to come (failed, or not needed).
  bool FlowSettled() const { return settled_; }

 private:
  engine::ConsentSdk* Sdk();
  template <class... Args, class F>
  std::function<void(Args...)> OnMainThread(F handler);
  bool settled_ = false;
};

}  // namespace airtime
