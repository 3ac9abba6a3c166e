/*
 * Looks up the device's language on each enable and writes the matching text to the label. Without
 * a device the language is Unknown, which ends in the fallback text.
 */
#include "game/menu/localization_handler.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "game/menu/language_texts.h"

namespace airtime {

void LocalizationHandler::OnEnable() {
  const engine::Device* device = world().GetService<engine::Device>();
  const engine::SystemLanguage language = device ? device->Profile().systemLanguage : engine::SystemLanguage::Unknown;
  // These values are positional and must follow the field order of LanguageTexts, not this class's
  // member order.
  std::optional<std::string> text = PickLanguageText(
      language, LanguageTexts{french, english, german, Spanish, portuguese, turkish, arabic, chinese, japanese});
  if (!displayMsg) {
    engine::LogError("LocalizationHandler on '{}': no label to fill (displayMsg is empty)", name());
    return;
  }
  displayMsg->text = text ? std::move(*text) : kFallbackText;
}

}  // namespace airtime
