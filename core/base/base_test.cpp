/*
 * Pins the behaviour that the rest of the program leans on in its base: how errors are worded as
 * context gathers over them, how text, digests, UUIDs and times are read, and how work is spread
 * over threads. The threading tests use latches that open only when enough jobs run at once, so a
 * lack of parallelism shows as a hang and not as a failed comparison.
 */
#include <unistd.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>

#include "base/blocking_pool.h"
#include "base/digest.h"
#include "base/encoding.h"
#include "base/text.h"
#include "base/time.h"
#include "base/uuid.h"
#include "base/wake_signal.h"
#include "base/workers.h"
#include "support/support.h"

namespace velmor {
namespace {

using namespace test;

TEST(CoreError, KeepsItsCauseUnderContext) {
  // text() tells the whole chain from the outside in, message() only the outermost sentence, and
  // the kind of the failure can still be asked for through both contexts.
  const auto result = Result<>(fail(CoreError::from_system(ENOENT))).context("Could not read {}", "a").context("Outer");
  EXPECT_EQ(result.error().text(), "Outer: Could not read a: No such file or directory (os error 2)");
  EXPECT_EQ(result.error().message(), "Outer");
  EXPECT_TRUE(result.error().is_not_found());
}

TEST(CoreError, TellsOnceWhatToDoAboutAFailureThePlayerCanMend) {
  // The advice joins the first context over the system failure, where the path is named; the outer
  // context must not repeat it.
  const auto full = Result<>(fail(CoreError::from_system(ENOSPC))).context("Could not save {}", "a").context("Outer");
  EXPECT_EQ(full.error().text(),
            "Outer: Could not save a. Free some disk space and try again: No space left on device (os error 28)");
  EXPECT_EQ(full.error().message(), "Outer");
  // With a single context, that sentence is itself the outermost, so message() carries the advice.
  const auto long_name = Result<>(fail(CoreError::from_system(ENAMETOOLONG))).context("Could not save a");
  EXPECT_EQ(long_name.error().message(), "Could not save a. Use a shorter name and try again");
  EXPECT_TRUE(long_name.error().is(std::errc::filename_too_long));
  // Only the start of each advice is compared, which leaves its ending free.
  for (const auto& [code, advice] : {std::pair{ENOTDIR, "A file where a folder of that path belongs is in the way"},
                                     std::pair{EISDIR, "A folder where that file belongs is in the way"},
                                     std::pair{EROFS, "Its drive is read-only. Make it writable"},
                                     std::pair{EACCES, "Check that it may be read and written"}}) {
    const auto wrapped = Result<>(fail(CoreError::from_system(code))).context("Could not read a");
    EXPECT_TRUE(wrapped.error().message().starts_with(fmt::format("Could not read a. {}", advice))) << code;
  }
  // A sentence that says what to do itself is not advised over again.
  const auto advising = CoreError::advising("It is in the way. Move it", std::errc::not_a_directory);
  EXPECT_EQ(Result<>(fail(advising)).context("Could not create a").error().text(),
            "Could not create a: It is in the way. Move it");
  // A failure that the player cannot mend is told without advice.
  EXPECT_EQ(Result<>(fail(CoreError::from_system(EIO))).context("Could not read a").error().message(),
            "Could not read a");
}

TEST(CoreError, NamesTheSubjectOfASystemFailureOnce) {
  // The list beside the sentence names the paths it speaks of. Context added later is searched for
  // them to decide whether it replaces the sentence or stands before it.
  const auto denied = CoreError::from_system(EACCES).told_of("Could not read the folder /a/mods", {"/a/mods"});
  EXPECT_EQ(denied.text(),
            "Could not read the folder /a/mods. Check that it may be read and written, then try again: Permission "
            "denied (os error 13)");
  // A sentence over it that names the same folder takes its place, and gives the advice itself.
  for (const auto* over : {"Could not list /a/mods", "Could not list /a/mods.", "Could not list \"/a/mods\""}) {
    // The path is recognised at the end of the text, before a full stop and within quotes. The
    // sentence beneath disappears, while the advice and the system's words stay.
    EXPECT_EQ(Result<>(fail(denied)).context("{}", over).error().text(),
              fmt::format("{}. Check that it may be read and written, then try again: Permission denied (os error 13)",
                          over));
  }
  // One that names another path, or a longer one that begins with it, keeps it.
  for (const auto* over : {"Could not install /a/mods/b.jar", "Could not install /a/mods.jar", "Could not install"}) {
    // `/a/mods.jar` begins with the same letters but is another path, so the full sentence about
    // the folder follows after the colon.
    EXPECT_EQ(Result<>(fail(denied)).context("{}", over).error().text(), fmt::format("{}: {}", over, denied.text()));
  }
  // Either path of a move names it; told without its subject, the failure is the system's alone.
  const auto moved = CoreError::from_system(EEXIST).told_of("Could not move /t.tmp to /t", {"/t.tmp", "/t"});
  // Only the second path of the move is named here, and that is enough. This failure has no
  // advice, so the system's words follow directly.
  EXPECT_EQ(Result<>(fail(moved)).context("Could not save /t").error().text(),
            "Could not save /t: File exists (os error 17)");
  EXPECT_EQ(moved.without_subject().text(), "File exists (os error 17)");
  EXPECT_TRUE(moved.without_subject().is(std::errc::file_exists));
  // A failure of a file's kind carries its advice as a system failure does.
  const auto pipe = CoreError::mendable("Expected a regular file, found a named pipe", "Move or rename it")
                        .told_of("Could not read /p", {"/p"});
  EXPECT_EQ(Result<>(fail(pipe)).context("Could not read /p").error().text(),
            "Could not read /p. Move or rename it: Expected a regular file, found a named pipe");
  // The system reports ELOOP both for links that go round and for a link met where none may be
  // followed, so the advice speaks of both.
  EXPECT_EQ(Result<>(fail(CoreError::from_system(ELOOP))).context("Could not read a").error().message(),
            "Could not read a. A link stands on that path, which the launcher does not follow, or links lead round in "
            "a loop. Replace the link with what it leads to, or remove it, then try again");
}

TEST(Path, IsWithinComparesWholeComponents) {
  EXPECT_TRUE(is_within("/a/b/c", "/a/b/"));
  EXPECT_TRUE(is_within("/a/b", "/a/b"));
  // As plain text `/a/bc` starts with `/a/b`, but its last component is a different one.
  EXPECT_FALSE(is_within("/a/bc", "/a/b"));
  EXPECT_FALSE(is_within("/a", "/a/b"));
}

TEST(Text, KnowsUnicodeAndSurvivesOtherBytes) {
  // The no-break space and the ideographic space are white space outside ASCII and are trimmed
  // too.
  EXPECT_EQ(trim("\u00A0 a b\u3000\n"), "a b");
  EXPECT_EQ(trim(" \t"), "");
  for (int ascii = 0; ascii < 0x80; ++ascii) {
    // The braces make a string of exactly two characters, even when the second is the zero byte.
    const std::string text{'a', char(ascii)};
    const bool white = (ascii >= '\t' && ascii <= '\r') || ascii == ' ';
    EXPECT_EQ(trim(text), white ? "a" : text) << ascii;
  }
  // 0xFF occurs nowhere in UTF-8. Lowering the case passes it on unchanged, whereas
  // to_valid_utf8() puts U+FFFD in its place.
  EXPECT_EQ(to_lower("ÄΩ\xFFZ"), "äω\xFFz");
  EXPECT_EQ(to_valid_utf8("a\xFF€"), "a\uFFFD€");
  // These bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
  // The euro sign takes three bytes, so a limit of three leaves room for `a` and only part of it;
  // the part is dropped. Counted in characters, as in the next line, it fits.
  EXPECT_EQ(first_bytes("a€b", 3), "a");
  EXPECT_EQ(first_characters("a€b", 2), "a€");
  EXPECT_EQ(in_quotes("a\"\n\x01"), R"("a\"\n\u{1}")");
  // U+202E turns the direction of the text round and could make a file name look like another.
  // Such marks and invisible characters are shown as escapes, while ordinary letters beyond ASCII
  // stay as they are.
  EXPECT_EQ(in_quotes("mods/\u202Eraj.exe\u2066\u200B\u2028é€\xFF"),
            "\"mods/\\u{202e}raj.exe\\u{2066}\\u{200b}\\u{2028}é€\uFFFD\"");
}

TEST(Encoding, HexDigitsAreTheSixteenInEitherCaseAndADigestIsToldByItsLength) {
  // Goes through all 256 bytes, so signs next to the digit ranges and bytes above 0x7F are
  // covered.
  for (int byte = 0; byte < 256; ++byte) {
    const bool is_digit = std::string_view("0123456789abcdefABCDEF").contains(char(byte));
    EXPECT_EQ(is_hex(std::string(40, char(byte)), 40), is_digit) << byte;
  }
  EXPECT_FALSE(is_hex("0a", 3));
  // Each hex digit holds four bits: 40 are the 160 bits of SHA-1, and 64 and 128 those of SHA-256
  // and SHA-512. The entry with 63 times `g` has a right length but the wrong letters.
  const std::vector<std::pair<std::string, std::optional<Algorithm>>> digests{
      {std::string(40, 'a'), Algorithm::sha1},
      {std::string(64, 'B'), Algorithm::sha256},
      {std::string(128, '9'), Algorithm::sha512},
      {std::string(39, 'a'), std::nullopt},
      {std::string(41, 'a'), std::nullopt},
      {std::string(63, 'g') + "a", std::nullopt},
      {"", std::nullopt}};
  for (const auto& [digest, algorithm] : digests) EXPECT_EQ(algorithm_of(digest), algorithm) << digest;
}

TEST(Encoding, Base64IsStrict) {
  // Lengths from nought to four bytes meet every kind of padding, and 0xFB with 0xFF gives the two
  // characters in which the alphabets differ.
  for (const std::string bytes : {"", "\xFB", "\xFB\xFF", "\xFB\xFF\xFE", "four"}) {
    EXPECT_EQ(from_base64(to_base64(bytes)), bytes);
    EXPECT_EQ(from_base64_url(to_base64_url(bytes)), bytes);
  }
  EXPECT_EQ(to_base64_url("\xFB\xFF"), "-_8");
  // In turn: padding missing, padding in the middle, a space, and a single character, whose six
  // bits do not make a byte.
  for (const auto* bad : {"abc", "a=bc", "ab c", "a==="}) EXPECT_EQ(from_base64(bad), std::nullopt) << bad;
  // The URL form also refuses the other alphabet and any padding.
  for (const auto* bad : {"a", "+/8", "YQ=="}) EXPECT_EQ(from_base64_url(bad), std::nullopt) << bad;
}

TEST(Uuid, ReadsEveryStandardForm) {
  const std::string normal = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  for (const auto& form :
       {normal, '{' + normal + '}', "urn:uuid:" + normal, std::string("67E5504410B1426F9247BB680E5FE0C8")}) {
    EXPECT_EQ(must(Uuid::parse(form)).text(), normal);
  }
  // With its hyphens turned into zeros the text has 36 hex digits, four more than a UUID.
  for (const auto& bad : {std::string(), normal + "0", replace_all(normal, "-", "0"), replace_all(normal, "e", "g")}) {
    EXPECT_THAT(outcome(Uuid::parse(bad)), testing::StartsWith("UUID parsing failed: "));
  }
}

TEST(Time, ReadsRfc3339) {
  // Half past eleven at one hour behind UTC is half past midnight on the next day, which after a
  // leap day is 1 March. Digits beyond the millisecond are cut off.
  EXPECT_EQ(to_rfc3339(from_rfc3339("2024-02-29T23:30:00.1234567-01:00").value()), "2024-03-01T00:30:00.123Z");
  // The last two are a time without a zone and a well-formed date in a year that is too far off to
  // be accepted.
  for (const auto* bad :
       {"", "2023-02-29T00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01T00:00:00", "9999-01-01T00:00:00Z"}) {
    EXPECT_EQ(from_rfc3339(bad), std::nullopt) << bad;
  }
}

TEST(Workers, RunSideBySideAndKeepTheOrder) {
  // No job gets past the latch until all three have reached it, so this ends only if three workers
  // run together.
  std::latch all_running(3);
  const auto doubled = map_parallel({3}, std::vector{1, 2, 3}, [&](int number) -> Result<int> {
    all_running.arrive_and_wait();
    return 2 * number;
  });
  EXPECT_EQ(must(doubled), (std::vector{2, 4, 6}));
}

TEST(Workers, AnExceptionFailsOnlyItsJob) {
  // One worker takes the jobs in order, so the plain counter is enough. Stopping after the throw
  // at index 1 makes two runs; keeping going makes all five, and the first failure is still the
  // one reported, not that of index 3.
  for (const auto& [policy, expected_runs] : {std::pair{OnFailure::stop, 2}, {OnFailure::keep_going, 5}}) {
    int runs = 0;
    const auto done = fan_out({1, policy}, 5, [&](std::size_t index) -> Result<> {
      ++runs;
      if (index == 1) throw std::runtime_error("boom");
      return index == 3 ? fail("later") : Result<>();
    });
    EXPECT_THAT(outcome(done), testing::EndsWith("panicked with message \"boom\""));
    EXPECT_EQ(runs, expected_runs);
  }
}

TEST(Workers, TakeTheirHelpersFromThoseOfEarlierFanOuts) {
  std::mutex mutex;
  std::set<pid_t> helpers;
  for (int round = 0; round < 20; ++round) {
    // A latch opens once and cannot be closed again, so each round needs its own. It makes four
    // threads take part in every round.
    std::latch all_running(4);
    must(fan_out({4}, 4, [&](std::size_t) -> Result<> {
      all_running.arrive_and_wait();
      // Taken only after the latch: a job that held the lock while waiting would keep the others
      // from arriving.
      const std::lock_guard lock(mutex);
      helpers.insert(gettid());
      return {};
    }));
  }
  // A fan-out that started threads of its own would have used some 60; a few more than 4 come from helpers that were
  // still on their way back when the next fan-out asked for them.
  EXPECT_LT(helpers.size(), 20u);
}

TEST(BlockingPool, GrowsSoThatNoWorkWaitsForOther) {
  // Each of the 50 jobs waits for all the others, so a pool with fewer threads would never finish.
  // The latch and the counter are declared before the pool and so outlive it.
  std::latch all_running(50);
  std::atomic<int> finished = 0;
  BlockingPool pool;
  for (int count = 0; count < 50; ++count) {
    pool.run([&] {
      all_running.arrive_and_wait();
      ++finished;
    });
  }
  pool.wait_until_idle();
  EXPECT_EQ(finished, 50);
}

TEST(BlockingPool, SaysSoOnceItsWorkHasSettled) {
  // The pool's callback and its work use both of these by reference, so they too must be declared
  // before the pool.
  WakeSignal settled;
  std::atomic<bool> ran = false;
  BlockingPool pool(
      [&] {
        // A call made before the work has run does not count.
        if (ran) settled.wake();
      },
      50ms);
  pool.run([&] { ran = true; });
  // A thread leaves the pool once it has been idle for a while.
  EXPECT_TRUE(settled.wait_for(1min));
}

TEST(WakeSignal, KeepsOneWakeUp) {
  WakeSignal signal;
  // The second wake-up finds one already pending and adds nothing. The first wait therefore
  // returns at once, despite its hour, and uses it up; the second finds none.
  signal.wake();
  signal.wake();
  EXPECT_TRUE(signal.wait_for(1h));
  EXPECT_FALSE(signal.wait_for(0ms));
}

}  // namespace
}  // namespace velmor
