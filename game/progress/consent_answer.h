#pragma once
// The player's one answer to "may ads be personalised": the game's own
// question (the splash's bar, the consent dialog) and the consent SDK's form
// keep it in both places, so neither asks again and every ad request reads
// the same answer.

#include "engine/core/world.h"
#include "engine/services/consent_sdk.h"
#include "engine/store/progress_store.h"

namespace airtime {

// "npa" (0 yes, 1 no) and "SetGDPRonce" 1, as the game's question keeps an answer.
void WriteConsentKeys(engine::ProgressStore& store, bool personalised);
// An answer to the game's question: the keys, and the consent SDK keeps it too (closing its form if up).
void KeepConsentAnswer(engine::World& world, bool personalised);
// Whether the player has answered, in the game's question or the SDK's form.
bool ConsentAnswerKept(const engine::World& world);
// Whether the consent SDK's form is on screen now.
bool ConsentFormOnScreen(const engine::World& world);
// Makes every answer given in the SDK's form the game's answer too (once, when the game is installed).
void MirrorConsentFormAnswers(engine::World& world);
// Shows the SDK's form again so the player can change the kept answer; false when it cannot be shown.
bool ShowPrivacyOptions(engine::World& world);

}  // namespace airtime
