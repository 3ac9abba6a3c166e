#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/services/consent_sdk.h"
#include "engine/services/full_screen_ad.h"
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
// personalised only where the consent SDK says consent is not required. "Obtained" with no kept
// answer is no yes.
bool MayBePersonalised(ConsentStatus status, Answer answer, bool afterAnswer) {
  if (afterAnswer && answer != Answer::kNone) return !Declines(answer);
  return status == ConsentStatus::kNotRequired;
}

bool Personalised(const std::string& line) { return line.find("\"keywords\":[\"game\"]") != std::string::npos; }

// A request line that carries nothing personal.
void ExpectPlain(const std::string& line) {
  EXPECT_FALSE(Personalised(line)) << line;
  EXPECT_NE(line.find("\"keywords\":[]"), std::string::npos) << line;
  EXPECT_NE(line.find("\"extras\":{\"npa\":\"1\"}"), std::string::npos) << line;
  EXPECT_NE(line.find("\"consent\":{\"gdpr.consent\":false,\"privacy.consent\":false}"), std::string::npos) << line;
}

void ExpectPersonal(const std::string& line) {
  EXPECT_TRUE(Personalised(line)) << line;
  EXPECT_NE(line.find("\"consent\":{\"gdpr.consent\":true,\"privacy.consent\":true}"), std::string::npos) << line;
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
      if (!formAnswer && answer != Answer::kNone && status == ConsentStatus::kRequired)
        continue;  // the splash's own question never shows beside the form
      SCOPED_TRACE(std::string(engine::ConsentStatusName(status)) + ", " + AnswerName(answer));
      SceneTestOptions o;
      o.consent.status = status;
      StartupWorld w(o);
      ASSERT_TRUE(w.ctx.Load("0"));
      w.ctx.Seconds(kAnswerAt);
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
        if (!MayBePersonalised(status, answer, t >= kAnswerAt)) {
          ExpectPlain(line);
        } else {
          ExpectPersonal(line);
        }
      }
    }
  }
}

// A world whose consent SDK keeps its answer in `dir` (read when the world is made).
SceneTestOptions KeptIn(const std::filesystem::path& dir, ConsentStatus status,
                        std::vector<std::pair<std::string, int32_t>> keys = {}) {
  SceneTestOptions o;
  o.consent.status = status;
  o.consent.dataDir = dir;
  o.keys = std::move(keys);
  return o;
}

void ExpectEveryRequest(const std::vector<std::string>& lines, bool personal) {
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    if (personal) {
      ExpectPersonal(line);
    } else {
      ExpectPlain(line);
    }
  }
}

TEST(AdConsent, AKeptAnswerIsReadPastBlanksAndLineEndsAndAnythingElseIsANo) {
  struct Case {
    const char* name;
    std::string content;
    bool yes;
    bool damaged = false;
  };
  const Case cases[] = {
      {"consent", "consent\n", true},
      {"consent, no line end", "consent", true},
      {"consent, CR LF", "consent\r\n", true},
      {"consent between blanks", "  consent \t\n\n", true},
      {"consent after a byte-order mark",
       "\xEF\xBB\xBF"
       "consent\n",
       true},
      {"decline, CR LF", "do-not-consent\r\n", false},
      {"decline between blanks", " do-not-consent \n", false},
      {"empty", "", false, true},
      {"blank line", "\n", false, true},
      {"other case", "Consent\n", false, true},
      {"two answers", "consent\ndo-not-consent\n", false, true},
      {"a longer word", "consented\n", false, true},
      {"foreign", "maybe later\n", false, true},
      {"binary",
       std::string("\0\xff\x01"
                   "consent",
                   10),
       false, true},
      {"long", std::string(5000, 'c'), false, true},
  };
  for (ConsentStatus status : {ConsentStatus::kObtained, ConsentStatus::kNotRequired, ConsentStatus::kRequired}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(engine::ConsentStatusName(status)) + ", " + c.name);
      TempDir dir;
      std::ofstream(dir.path() / engine::ConsentSdk::kFileName, std::ios::binary) << c.content;
      StartupWorld w(KeptIn(dir.path(), status));
      ASSERT_TRUE(w.ctx.Load("0"));
      w.ctx.Seconds(3);
      EXPECT_FALSE(w.ctx.IsActive("ConsentForm")) << "an answer is kept, damaged or not";
      EXPECT_FALSE(w.ctx.IsActive("SplashConsentBar"));
      ExpectEveryRequest(ReadLines(w.ctx.dataDir() / "ads_requests.jsonl"), c.yes);
      EXPECT_EQ(w.log.Contains("read as 'do-not-consent'"), c.damaged);
    }
  }
}

TEST(AdConsent, ObtainedWithNoKeptAnswerPersonalisesNothingUntilAYes) {
  StartupWorld w(KeptIn({}, ConsentStatus::kObtained));
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(3);
  ExpectEveryRequest(ReadLines(w.ctx.dataDir() / "ads_requests.jsonl"), false);
  ASSERT_TRUE(w.ctx.Click("SplashAccept")) << w.ctx.lastError();
  auto* ads = AdsCallerManager::Instance(w.ctx.world());
  ASSERT_TRUE(ads);
  EXPECT_TRUE(ads->CreateAdRequest().HasKeyword("game"));
}

TEST(AdConsent, ARegionThatAsksForAnOptInNeedsAYesWhateverTheConsentSdkSays) {
  struct Case {
    const char* region;
    Answer answer;
    bool before;  // requests before the answer personalised
    bool after;
  };
  const Case cases[] = {
      {"cn", Answer::kNone, false, false},
      {"cn", Answer::kSplashAccept, false, true},
      {"cn", Answer::kSplashDecline, false, false},
      {"eu", Answer::kNone, true, true},
      {"us", Answer::kNone, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + ", " + AnswerName(c.answer));
    SceneTestOptions o;
    o.consent.status = ConsentStatus::kNotRequired;
    o.analytics.region = c.region;
    StartupWorld w(o);
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(3);
    ExpectEveryRequest(ReadLines(w.ctx.dataDir() / "ads_requests.jsonl"), c.before);
    if (c.answer != Answer::kNone) {
      ASSERT_TRUE(w.ctx.Click(ButtonOf(c.answer))) << w.ctx.lastError();
    }
    auto* ads = AdsCallerManager::Instance(w.ctx.world());
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->isOptInConsentRequired, std::string(c.region) == "cn");
    EXPECT_EQ(ads->CreateAdRequest().HasKeyword("game"), c.after);
  }
}

// Loads held by the manager, to tell them from the ones loaded later.
struct HeldAds {
  explicit HeldAds(AdsCallerManager& m)
      : interstitial(m.interstitialAd.get()),
        rewarded(m.rewardedInterstitialAd.get()),
        appOpen(m.appOpenAd.get()),
        banner(m.bannerView.get()),
        smallBanner(m.SmallBanner.get()) {}
  const void* interstitial;
  const void* rewarded;
  const void* appOpen;
  const void* banner;
  const void* smallBanner;
};

TEST(AdConsent, ADeclineDropsTheAdsLoadedPersonalisedAndNoneOfThemIsShownLater) {
  SceneTestOptions o;
  o.consent.status = ConsentStatus::kNotRequired;
  StartupWorld w(o);
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(14);  // the menu, its interstitial shown and closed, the next one loaded
  ASSERT_EQ(w.Scene(), "MainMenu");
  AdsCallerManager* ads = AdsCallerManager::Instance(w.ctx.world());
  ASSERT_TRUE(ads);
  ASSERT_TRUE(ads->interstitialAd && ads->interstitialAd->CanShowAd());
  ASSERT_TRUE(ads->rewardedInterstitialAd && ads->appOpenAd && ads->bannerView && ads->SmallBanner);
  ExpectEveryRequest(ReadLines(w.ctx.dataDir() / "ads_requests.jsonl"), true);
  const HeldAds before(*ads);
  const size_t requestsBefore = ReadLines(w.ctx.dataDir() / "ads_requests.jsonl").size();

  ASSERT_TRUE(w.ctx.Click("SettingsBtn")) << w.ctx.lastError();
  ASSERT_TRUE(w.ctx.Click("PrivacyBtn")) << w.ctx.lastError();
  ASSERT_TRUE(w.ctx.IsActive("ConsentForm"));
  ASSERT_TRUE(w.ctx.IsActive("ConsentFormPrivacyPolicy"));
  ASSERT_TRUE(w.ctx.Click("ConsentFormDoNotConsent")) << w.ctx.lastError();
  w.ctx.Seconds(1);
  EXPECT_EQ(w.Key(kNpa), 1);

  const HeldAds after(*ads);
  EXPECT_NE(after.interstitial, before.interstitial);
  EXPECT_NE(after.rewarded, before.rewarded);
  EXPECT_NE(after.appOpen, before.appOpen);
  EXPECT_NE(after.banner, before.banner);
  EXPECT_NE(after.smallBanner, before.smallBanner);
  const auto lines = ReadLines(w.ctx.dataDir() / "ads_requests.jsonl");
  ASSERT_GE(lines.size(), requestsBefore + 5) << "each format asked for again";
  ExpectEveryRequest({lines.begin() + static_cast<long>(requestsBefore), lines.end()}, false);

  // What is shown now came from those requests.
  ASSERT_TRUE(ads->ShowInterstitial());
  EXPECT_EQ(ads->interstitialAd.get(), after.interstitial);
}

TEST(AdConsent, WithdrawingThroughPrivacyCountsFromTheNextRequestAndAtTheNextLaunch) {
  TempDir dir;
  std::vector<std::pair<std::string, int32_t>> kept;
  {
    StartupWorld w(KeptIn(dir.path(), ConsentStatus::kRequired));
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(1.5);
    ASSERT_TRUE(w.ctx.IsActive("ConsentForm"));
    EXPECT_FALSE(w.ctx.IsActive("SplashConsentBar")) << "one question at a time";
    ASSERT_TRUE(w.ctx.Click("ConsentFormConsent"));
    w.ctx.Frames(1);
    EXPECT_EQ(w.Key(kNpa), 0) << "the form's yes is the game's yes";
    EXPECT_EQ(w.Key(kSetGDPRonce), 1);
    EXPECT_FALSE(w.ctx.IsActive("SplashConsentBar"));
    w.ctx.Seconds(7);
    ASSERT_EQ(w.Scene(), "MainMenu");
    AdsCallerManager* ads = AdsCallerManager::Instance(w.ctx.world());
    ASSERT_TRUE(ads);
    EXPECT_TRUE(ads->CreateAdRequest().HasKeyword("game"));
    ASSERT_TRUE(w.ctx.Click("SettingsBtn"));
    ASSERT_TRUE(w.ctx.Click("PrivacyBtn"));
    ASSERT_TRUE(w.ctx.Click("ConsentFormDoNotConsent"));
    EXPECT_FALSE(ads->CreateAdRequest().HasKeyword("game")) << "from the next request";
    w.ctx.Frames(2);
    EXPECT_EQ(w.Key(kNpa), 1);
    for (const char* key : {"npa", "SetGDPRonce"}) kept.emplace_back(key, w.Key(key));
  }
  std::ifstream answer(dir.path() / engine::ConsentSdk::kFileName);
  std::string word;
  answer >> word;
  EXPECT_EQ(word, "do-not-consent");

  StartupWorld next(KeptIn(dir.path(), ConsentStatus::kRequired, kept));
  ASSERT_TRUE(next.ctx.Load("0"));
  next.ctx.Seconds(3);
  EXPECT_FALSE(next.ctx.IsActive("ConsentForm"));
  EXPECT_FALSE(next.ctx.IsActive("SplashConsentBar"));
  ExpectEveryRequest(ReadLines(next.ctx.dataDir() / "ads_requests.jsonl"), false);
  next.ctx.Seconds(5);
  ASSERT_TRUE(next.ctx.Click("SettingsBtn"));
  ASSERT_TRUE(next.ctx.Click("PrivacyBtn"));
  ASSERT_TRUE(next.ctx.Click("ConsentFormConsent"));
  AdsCallerManager* ads = AdsCallerManager::Instance(next.ctx.world());
  ASSERT_TRUE(ads);
  EXPECT_TRUE(ads->CreateAdRequest().HasKeyword("game")) << "agreeing again takes the same two taps";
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
