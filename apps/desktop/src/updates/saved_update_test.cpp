/*
 * Runs the saved-update code against real files in a Sandbox. Receipts are written as literal
 * JSON, so the format on disk is tested apart from the code that writes it. The defaults of
 * ReceiptText make a receipt that is due, and a test overrides just the parts it is about;
 * release_of gives the release to compare it with. The tests cover the start-up decision, the size
 * limit and matching, and removing and marking.
 */
#include "updates/saved_update.h"

#include <filesystem>

#include "support/support.h"

namespace velmor::updates {
namespace {

using namespace test;

const Path program = "/opt/velmor/velmor";

struct ReceiptText {
  // Schema and attempted go into the JSON without quotes, so "2" becomes a number and "true" a
  // boolean.
  std::string schema = "1";
  std::string attempted = "false";
  std::string version = "0.2.0";
  std::string channel = "preview";
  std::string executable = program.string();
  /// Written as it stands after "target", or left out when empty.
  std::string account = R"("account":null,)";

  // Doubled braces are fmt's way to write a single one. The account piece brings its own comma, so
  // the JSON stays valid without it.
  std::string json() const {
    return fmt::format(
        R"({{"schema":{},"release":{{"version":"{}","signature":"c2lnbmVk","url":"https://updates.test/p",)"
        R"("target":"linux","channel":"{}",{}"executable":"{}"}},"attempted":{}}})",
        schema,
        version,
        channel,
        account,
        executable,
        attempted);
  }
};

// Takes only the version from the text. The other fields repeat the defaults, so a text with
// another channel, program or account does not match the result.
Release release_of(const ReceiptText& text) {
  return {.version = text.version,
          .signature = "c2lnbmVk",
          .url = "https://updates.test/p",
          .target = "linux",
          .channel = Channel::preview,
          .account = std::nullopt,
          .executable = program};
}

TEST(SavedUpdate, AStartUpTakesOnlyAReceiptThatIsDueForThisProgram) {
  const struct {
    std::string_view name;
    ReceiptText receipt;
    bool due;
    Channel channel = Channel::preview;
    // What lies at package.bin: "package" is a plain file, "link" a symlink to one, and empty
    // means nothing.
    std::string_view package = "package";
  } cases[] = {
      {.name = "a fresh receipt", .receipt = {}, .due = true},
      {.name = "one without an account", .receipt = {.account = ""}, .due = true},
      {.name = "an older version", .receipt = {.version = "0.1.0"}, .due = true},
      {.name = "the same program, written otherwise", .receipt = {.executable = "/opt//velmor/velmor"}, .due = true},
      {.name = "an attempted one", .receipt = {.attempted = "true"}, .due = false},
      {.name = "another schema", .receipt = {.schema = "2"}, .due = false},
      {.name = "the running version", .receipt = {.version = "0.1.5"}, .due = false},
      {.name = "another channel", .receipt = {}, .due = false, .channel = Channel::stable},
      {.name = "another program", .receipt = {.executable = "/opt/velmor/other"}, .due = false},
      {.name = "no package", .receipt = {}, .due = false, .package = ""},
      {.name = "a package that is a link", .receipt = {}, .due = false, .package = "link"},
  };
  for (const auto& each : cases) {
    // A new sandbox for each row, so that no file of one row decides the next.
    const Sandbox data;
    const auto folder = saved_update_folder(data.path());
    put_file(folder / "pending.json", each.receipt.json());
    if (each.package == "package") put_file(folder / "package.bin", "bytes");
    if (each.package == "link") {
      // The link leads to a real file, so the refusal comes from the link and not from a missing
      // target.
      std::filesystem::create_symlink(put_file(data / "elsewhere", "bytes"), folder / "package.bin");
    }
    // 0.1.5 is the running version, which is why the row with that version is not due while the
    // older 0.1.0 is.
    EXPECT_EQ(is_saved_update_waiting(data.path(), each.channel, program, "0.1.5"), each.due) << each.name;
  }
}

TEST(SavedUpdate, AReceiptIsReadWithinItsLimitAndMatchesItsOwnReleaseAlone) {
  const Sandbox data;
  const auto folder = saved_update_folder(data.path());
  const ReceiptText text{.account = ""};
  const auto json = text.json();

  // Spaces after a JSON value are allowed, so the padding brings the file to exactly 65,536 bytes
  // without changing the receipt. One more space below is refused.
  put_file(folder / "pending.json", json + std::string((64 << 10) - json.size(), ' '));
  const auto receipt = must(read_update_receipt(folder));
  EXPECT_EQ(receipt.release.account, std::nullopt);
  EXPECT_TRUE(receipt_matches(receipt, release_of(text)));
  auto other = release_of(text);
  // An account on one side only is already a difference.
  other.account = "0f0e";
  EXPECT_FALSE(receipt_matches(receipt, other));

  put_file(folder / "pending.json", json + std::string((64 << 10) + 1 - json.size(), ' '));
  EXPECT_EQ(outcome(read_update_receipt(folder)), "Update receipt is too large");
  // Text after the receipt must fail the read, although the first object is complete.
  put_file(folder / "pending.json", json + "{}");
  EXPECT_NE(outcome(read_update_receipt(folder)), "ok");
}

TEST(SavedUpdate, AnUnmatchedCopyIsRemovedAndMissingFilesAreNoFault) {
  const Sandbox data;
  const auto folder = saved_update_folder(data.path());
  // No file has been put in the folder yet. Both calls succeed, and marking must not create a
  // receipt.
  EXPECT_EQ(outcome(remove_saved_update_files(folder)), "ok");
  EXPECT_EQ(outcome(mark_receipt_attempted(folder)), "ok");
  EXPECT_FALSE(std::filesystem::exists(folder / "pending.json"));

  const ReceiptText text{.schema = "2"};
  put_file(folder / "pending.json", text.json());
  put_file(folder / "package.bin", "bytes");
  // The version agrees, so the schema is the only mismatch. It is enough to have both files
  // removed before the package is read.
  EXPECT_FALSE(load_saved_update(data.path(), release_of(text), {.public_key = "", .require_signed_version = false}));
  EXPECT_EQ(names_in(folder), std::vector<std::string>{});

  put_file(folder / "pending.json", ReceiptText{}.json());
  EXPECT_EQ(outcome(mark_receipt_attempted(folder)), "ok");
  EXPECT_TRUE(must(read_update_receipt(folder)).attempted);
}

}  // namespace
}  // namespace velmor::updates
