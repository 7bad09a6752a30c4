// The command frame needs a host, and the windowless one lives here.
#include "commands/frame.h"

#include <future>

#include "line_host.h"
#include "support/support.h"

namespace velmor {
namespace {

using testing::HasSubstr;

// Calls go through `Commands` as raw text, and the one command picks its outcome by `how`. `runs`
// counts entries into the handler and `nudges` the clean-up requests, which tells a refused call
// from one that ran and failed.
class Frame : public testing::Test {
 protected:
  Frame() {
    app.nudge_cleanup = [this] { ++nudges; };
    commands.add({.name = "change", .activity = "changing things", .nudges_cleanup = true},
                 keys("how"),
                 [this](App& app, std::string how) -> Result<> {
                   ++runs;
                   if (how == "throw") throw std::runtime_error("a \"fault\"");
                   // Asks for the restart while this command's own activity is still running, so
                   // it is refused.
                   if (how == "restart") return app.activities.begin_update_restart();
                   return {};
                 });
  }

  std::string change(std::string_view args, std::string_view command = "change") {
    return send(fmt::format(R"({{"id":1,"command":"{}","args":{}}})", command, args));
  }

  std::string send(std::string call) {
    // Shared, because a promise cannot be copied and the callback holding it may have to be.
    auto answer = std::make_shared<std::promise<std::string>>();
    commands.dispatch(app, {"main", call, [answer](std::string text) { answer->set_value(std::move(text)); }});
    // Blocks until the answer comes, so a call without one would hang the test.
    return answer->get_future().get();
  }

  int runs = 0;
  int nudges = 0;
  LineHost host;
  Commands commands;
  App app{host};
};

TEST_F(Frame, AnExceptionFailsOnlyItsCallAndFreesItsLabel) {
  // The quotes are escaped twice: once inside the message and again for the JSON around it.
  EXPECT_THAT(change(R"({"how":"throw"})"), HasSubstr(R"(panicked with message \"a \\\"fault\\\"\")"));
  EXPECT_EQ(nudges, 0);
  EXPECT_EQ(change(R"({"how":"quietly"})"), R"({"id":1,"ok":null})");
  EXPECT_EQ(nudges, 1);
  // Would be refused if the failed call had left its activity behind.
  EXPECT_EQ(test::outcome(app.activities.begin_update_restart()), "ok");
}

TEST_F(Frame, ActivitiesAndARestartExcludeEachOther) {
  EXPECT_THAT(change(R"({"how":"restart"})"),
              HasSubstr("The launcher is changing things. Try again when it finishes."));

  const auto generation = test::must(app.activities.ensure_not_restarting());
  test::must(app.activities.begin_update_restart());
  EXPECT_THAT(change(R"({"how":"quietly"})"), HasSubstr("The launcher is restarting to update."));
  // The one run is the first call; the call during the restart did not reach the handler.
  EXPECT_EQ(runs, 1);

  app.activities.cancel_update_restart();
  EXPECT_THAT(change(R"({"how":"quietly"})"), HasSubstr("ok"));
  EXPECT_NE(app.activities.restart_generation(), generation);
}

// The id comes back as its raw text, so a lone surrogate and 1e400, too large for a double,
// survive unchanged. Columns count from 1: the 7 in the third call is character 19.
TEST_F(Frame, ACallThatCannotBeReadIsAnsweredUnderItsId) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"id":"\ud800","command":"change","args":{"how":"\ud800"}})",
       R"({"id":"\ud800","error":"invalid args `how` for command `change`: unexpected end of hex escape"})"},
      {R"({"id":{"at":[1e400]},"command":"change","args":["quietly"]})",
       R"({"id":{"at":[1e400]},"error":"invalid args `how` for command `change`: invalid type: sequence, expected a map"})"},
      {R"({"id":3,"command":7,"args":{}})",
       R"({"id":3,"error":"Invalid call: invalid type: integer `7`, expected a string at line 1 column 19"})"},
      {R"({"id":4,"command":"change","args":{"how":"quietly"}} and more)",
       R"({"id":4,"error":"Invalid call: trailing characters at line 1 column 54"})"},
  };
  for (const auto& [call, answer] : cases) EXPECT_EQ(send(call), answer) << call;
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace velmor
