#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/services/consent_sdk.h"
#include "game/startup/consent_managerz.h"
#include "tests/game/startup/startup_world.h"

namespace airtime::test {
namespace {

using engine::ConsentChoice;
using engine::ConsentFailure;
using engine::ConsentStatus;

SceneTestOptions Consent(ConsentStatus status, ConsentFailure failure = ConsentFailure::kNone,
                         const std::filesystem::path& dir = {}) {
  SceneTestOptions o;
  o.consent.status = status;
  o.consent.failure = failure;
  o.consent.dataDir = dir;
  return o;
}

TEST(ConsentManagerz, TheFormShowsOnlyWhileRequiredAndEveryFailureIsLoggedOnTheWayToTheMenu) {
  struct Case {
    ConsentStatus status;
    ConsentFailure failure;
    bool formShown;
    const char* error;  // empty: none logged
  };
  const Case cases[] = {
      {ConsentStatus::kRequired, ConsentFailure::kNone, true, ""},
      {ConsentStatus::kNotRequired, ConsentFailure::kNone, false, ""},
      {ConsentStatus::kObtained, ConsentFailure::kNone, false, ""},
      {ConsentStatus::kUnknown, ConsentFailure::kNone, false, ""},
      {ConsentStatus::kRequired, ConsentFailure::kInfoUpdate, false, "consent information update failed"},
      {ConsentStatus::kRequired, ConsentFailure::kFormLoad, false, "consent form load failed"},
      {ConsentStatus::kRequired, ConsentFailure::kFormShow, false, "consent form show failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::ConsentStatusName(c.status)) + " failure " +
                 std::to_string(static_cast<int>(c.failure)));
    StartupWorld w(Consent(c.status, c.failure));
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(2);
    EXPECT_EQ(w.ctx.IsActive("ConsentForm"), c.formShown);
    auto* manager = w.ctx.world().FindObjectOfType<ConsentManagerz>();
    ASSERT_TRUE(manager);
    // A form that fails to show has still been loaded, so only the two earlier failures leave the
    // pointer null.
    const bool loads = c.failure != ConsentFailure::kInfoUpdate && c.failure != ConsentFailure::kFormLoad;
    EXPECT_EQ(manager->_consentForm != nullptr, loads) << "the form is loaded even where it is not shown";
    if (*c.error) {
      EXPECT_TRUE(w.log.Contains(c.error));
    } else {
      EXPECT_FALSE(w.log.Contains("ConsentManagerz: consent"));
    }
    // 2 + 5.2 s comes just past the 7 s at which the splash gives way to the menu, so neither a
    // failure nor an open form may delay it.
    w.ctx.Seconds(5.2);
    EXPECT_EQ(w.Scene(), "MainMenu");
  }
}

TEST(ConsentForm, StaysOverTheMenuUntilAnsweredAndTheSdkKeepsTheAnswerForTheNextLaunch) {
  TempDir dir;
  {
    StartupWorld w(Consent(ConsentStatus::kRequired, ConsentFailure::kNone, dir.path()));
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(8);
    ASSERT_EQ(w.Scene(), "MainMenu");
    ASSERT_TRUE(w.ctx.IsActive("ConsentForm")) << "drawn over whatever scene is showing";
    ASSERT_TRUE(w.ctx.Click("ConsentFormDoNotConsent"));
    w.ctx.Frames(3);
    EXPECT_FALSE(w.ctx.IsActive("ConsentForm"));
    auto& sdk = *w.ctx.world().GetService<engine::ConsentSdk>();
    EXPECT_EQ(sdk.choice(), ConsentChoice::kDoNotConsent);
    EXPECT_EQ(sdk.GetConsentStatus(), ConsentStatus::kObtained);
  }
  // The status is set to required again, so only the saved answer can turn it into kObtained. The
  // first game is gone by now, closed by the end of the block above.
  StartupWorld again(Consent(ConsentStatus::kRequired, ConsentFailure::kNone, dir.path()));
  auto& sdk = *again.ctx.world().GetService<engine::ConsentSdk>();
  // The answer is there before any scene loads.
  EXPECT_EQ(sdk.choice(), ConsentChoice::kDoNotConsent);
  ASSERT_TRUE(again.ctx.Load("0"));
  again.ctx.Seconds(2);
  EXPECT_FALSE(again.ctx.IsActive("ConsentForm")) << "answered: Obtained, no form";

  auto* manager = again.ctx.world().FindObjectOfType<ConsentManagerz>();
  ASSERT_TRUE(manager);
  // Resetting has to clear the choice in memory, remove the file and bring the status back, or the
  // next launch would still count as answered.
  manager->ResetConsentCaller();
  EXPECT_EQ(sdk.choice(), ConsentChoice::kNone);
  EXPECT_FALSE(std::filesystem::exists(sdk.AnswerFile()));
  EXPECT_EQ(sdk.GetConsentStatus(), ConsentStatus::kRequired);
}

TEST(ConsentForm, AForeignAnswerFileIsNamedInTheLogAndReadAsADecline) {
  TempDir dir;
  std::ofstream(dir.path() / engine::ConsentSdk::kFileName) << "maybe later\n";
  StartupWorld w(Consent(ConsentStatus::kRequired, ConsentFailure::kNone, dir.path()));
  EXPECT_EQ(w.ctx.world().GetService<engine::ConsentSdk>()->choice(), ConsentChoice::kDoNotConsent);
  EXPECT_TRUE(w.log.Contains("consent_sdk.txt: 'maybe later' is not 'consent' or 'do-not-consent'"));
}

TEST(ConsentForm, AnAnswerGivenJustBeforeExitIsKept) {
  TempDir dir;
  {
    StartupWorld w(Consent(ConsentStatus::kRequired, ConsentFailure::kNone, dir.path()));
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(2);
    ASSERT_TRUE(w.ctx.IsActive("ConsentForm"));
    ASSERT_TRUE(w.ctx.Click("ConsentFormConsent"));
  }  // the game ends in the frame of the answer
  StartupWorld again(Consent(ConsentStatus::kRequired, ConsentFailure::kNone, dir.path()));
  EXPECT_EQ(again.ctx.world().GetService<engine::ConsentSdk>()->choice(), ConsentChoice::kConsent);
}

// What cannot be an answer file is refused at once, never waited on or read whole, and reads as a no.
TEST(ConsentForm, AnAnswerFileThatIsNotOneIsRefusedAtOnce) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / engine::ConsentSdk::kFileName;
  const struct {
    const char* name;
    std::function<void()> make;
    const char* error;
  } cases[] = {
      {"fifo", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "it is a FIFO (named pipe), not a regular file"},
      {"endless device", [&] { std::filesystem::create_symlink("/dev/zero", file); },
       "it is a character device, not a regular file"},
      {"folder", [&] { std::filesystem::create_directory(file); }, "it is a folder, not a regular file"},
      {"huge (sparse)",
       [&] {
         std::ofstream{file}.put('c');
         std::filesystem::resize_file(file, 2ull << 30);
       },
       "more than the 256 a file of this kind may have"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(file);
    c.make();
    StartupWorld w(Consent(ConsentStatus::kRequired, ConsentFailure::kNone, dir.path()));
    EXPECT_EQ(w.ctx.world().GetService<engine::ConsentSdk>()->choice(), ConsentChoice::kDoNotConsent) << c.name;
    EXPECT_TRUE(w.log.Contains(c.error)) << c.name;
    for (const std::string& line : w.log.Lines()) EXPECT_LT(line.size(), 400u) << c.name;
  }
}

}  // namespace
}  // namespace airtime::test
