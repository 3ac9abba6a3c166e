/*
 * Runs the start-up scene under combinations of consent status and player's answer, then reads
 * back the file of recorded ad requests and checks each line against a small model of what is
 * allowed. MayBePersonalised is that model, and each line's own time decides whether it falls
 * before or after the answer. A second test changes the stored answer in a running game and builds
 * a request directly.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/services/consent_sdk.h"
#include "game/ads/ads_caller_manager.h"
#include "game/progress/progress_keys.h"
#include "tests/game/startup/startup_world.h"

namespace airtime::test {
namespace {

using engine::ConsentStatus;

enum class Answer { kNone, kFormConsent, kFormDecline, kSplashAccept, kSplashDecline };

const char* AnswerName(Answer a) {
  switch (a) {
    case Answer::kNone:
      return "no answer";
    case Answer::kFormConsent:
      return "form: consent";
    case Answer::kFormDecline:
      return "form: do not consent";
    case Answer::kSplashAccept:
      return "splash: accept";
    case Answer::kSplashDecline:
      return "splash: decline";
  }
  return "?";
}

// The empty name for no answer is never clicked, because the test checks for kNone first.
const char* ButtonOf(Answer a) {
  switch (a) {
    case Answer::kFormConsent:
      return "ConsentFormConsent";
    case Answer::kFormDecline:
      return "ConsentFormDoNotConsent";
    case Answer::kSplashAccept:
      return "SplashAccept";
    case Answer::kSplashDecline:
      return "SplashCancel";
    case Answer::kNone:
      break;
  }
  return "";
}

bool Declines(Answer a) { return a == Answer::kFormDecline || a == Answer::kSplashDecline; }

// What a request made at a moment may carry: a yes only after a yes; before any answer,
// personalised only where the consent SDK says consent is not required or was given before.
bool MayBePersonalised(ConsentStatus status, Answer answer, bool afterAnswer) {
  // An answer outweighs the status once it is given. With kObtained and a splash decline, requests
  // before the answer may be personalised and those after it may not; with kUnknown and no answer
  // none may.
  if (afterAnswer && answer != Answer::kNone) return !Declines(answer);
  return status == ConsentStatus::kNotRequired || status == ConsentStatus::kObtained;
}

// Gives -1 when the line has no time or the number does not parse, which the caller's check for t
// >= 0 turns into a failure.
double TimeOf(const std::string& line) {
  double t = -1;
  const size_t at = line.find("\"t\":");
  // The 4 steps over the four characters of the quoted t and its colon, to the start of the
  // number.
  if (at != std::string::npos) std::sscanf(line.c_str() + at + 4, "%lf", &t);
  return t;
}

TEST(AdConsent, EveryRecordedRequestFollowsTheConsentStatusAndTheAnswer) {
  constexpr double kAnswerAt = 3.0;
  const ConsentStatus statuses[] = {ConsentStatus::kRequired, ConsentStatus::kNotRequired, ConsentStatus::kObtained,
                                    ConsentStatus::kUnknown};
  const Answer answers[] = {Answer::kNone, Answer::kFormConsent, Answer::kFormDecline, Answer::kSplashAccept,
                            Answer::kSplashDecline};
  for (ConsentStatus status : statuses) {
    for (Answer answer : answers) {
      const bool formAnswer = answer == Answer::kFormConsent || answer == Answer::kFormDecline;
      if (formAnswer && status != ConsentStatus::kRequired) continue;  // the form shows only while required
      SCOPED_TRACE(std::string(engine::ConsentStatusName(status)) + ", " + AnswerName(answer));
      SceneTestOptions o;
      o.consent.status = status;
      StartupWorld w(o);
      ASSERT_TRUE(w.ctx.Load("0"));
      w.ctx.Seconds(kAnswerAt);
      // Without at least four requests before the answer, the loop below could pass with next to
      // nothing to check on that side.
      ASSERT_GT(ReadLines(w.ctx.dataDir() / "ads_requests.jsonl").size(), 3u) << "the start-up requests";
      if (answer != Answer::kNone) {
        ASSERT_TRUE(w.ctx.Click(ButtonOf(answer))) << w.ctx.lastError();
      }
      w.ctx.Frames(1);
      // Requests in the same process after the answer: one of each full-screen format, then the
      // menu's interstitial closes and asks for the next.
      AdsCallerManager* ads = AdsCallerManager::Instance(w.ctx.world());
      ASSERT_TRUE(ads);
      ads->RequestInterstitial();
      ads->RequestAndLoadRewardedInterstitialAd();
      ads->RequestAndLoadAppOpenAd();
      w.ctx.Seconds(14);

      const auto lines = ReadLines(w.ctx.dataDir() / "ads_requests.jsonl");
      ASSERT_GT(lines.size(), 7u);
      for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const double t = TimeOf(line);
        ASSERT_GE(t, 0);
        const bool personalised = line.find("\"keywords\":[\"game\"]") != std::string::npos;
        // A request stamped exactly 3.0 counts as made after the answer.
        if (!MayBePersonalised(status, answer, t >= kAnswerAt)) {
          EXPECT_FALSE(personalised);
          // Three separate marks must agree when personalising is not allowed: no keyword, the npa
          // extra set and both consent flags false.
          EXPECT_NE(line.find("\"keywords\":[]"), std::string::npos);
          EXPECT_NE(line.find("\"extras\":{\"npa\":\"1\"}"), std::string::npos);
          EXPECT_NE(line.find("\"consent\":{\"gdpr.consent\":false,\"privacy.consent\":false}"), std::string::npos);
        } else {
          // The check runs both ways, so a game that never personalised anything would fail too.
          EXPECT_TRUE(personalised) << "a yes (or no consent needed) keeps the stored default";
          EXPECT_NE(line.find("\"consent\":{\"gdpr.consent\":true,\"privacy.consent\":true}"), std::string::npos);
        }
      }
    }
  }
}

TEST(AdConsent, ADeclineInTheGameAfterAnEarlierYesCountsFromTheNextRequest) {
  SceneTestOptions o;
  o.consent.status = ConsentStatus::kNotRequired;
  o.keys = {{std::string(kNpa), 0}, {std::string(kSetGDPRonce), 1}};
  StartupWorld w(o);
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(2);
  AdsCallerManager* ads = AdsCallerManager::Instance(w.ctx.world());
  ASSERT_TRUE(ads);
  ASSERT_EQ(ads->npaValue, 0);
  // The manager has already read 0 into npaValue, so the request can only carry the 1 if
  // CreateAdRequest goes by the store again.
  w.ctx.store().SetInt(kNpa, 1);
  const engine::AdRequest request = ads->CreateAdRequest();
  EXPECT_FALSE(request.HasKeyword("game"));
  EXPECT_EQ(request.extras.at("npa"), "1") << "not the answer read at wake";
}

}  // namespace
}  // namespace airtime::test
