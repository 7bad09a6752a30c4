/*
 * Pins down the exact sentences, positions and output of the JSON reader, writer and record
 * mapping. Most tests run tables of texts through `reread`, which reads a text as a type and gives
 * either the value written again or the failure, so one string comparison covers both directions.
 * The sample types declare their mapping by specializing `words`, `fields`, `tagged` and `keyed`.
 * The later tests drive a Reader by hand, try each byte in a written text, and feed mangled input.
 */
#include <random>

#include "json/value.h"
#include "support/support.h"

namespace velmor {
namespace {

// The words in `json::words<Colour>` are matched to these by position, so the two orders must
// agree.
enum class Colour { red, green, blue };

struct Sample {
  std::uint32_t count = 0;
  std::optional<Colour> colour;
  // The non-empty default shows whether an absent `names` leaves the member alone: the tests
  // expect `["default"]` back.
  std::vector<std::string> names = {"default"};
};

// Has no members and no field table, so its JSON is the tag alone, `{"type":"stop"}`.
struct Stop {};
using Action = std::variant<Stop, Sample>;
using Source = std::variant<std::uint64_t, std::string>;

}  // namespace

template <>
constexpr auto json::words<Colour> = std::array{"red", "green", "blue"};
// `count` must be present, `colour` may be missing from an object, and `names` falls back to the
// member's initial value. The order here is also the order of elements when a record is read from
// an array.
template <>
constexpr auto json::fields<Sample> = json::record("Sample",  //
                                                   json::field<&Sample::count>("count"),
                                                   json::field<&Sample::colour>("colour"),
                                                   json::field<&Sample::names>("names").defaulted());
template <>
constexpr auto json::tagged<Action> = json::tags("Action", "type", "stop", "sample");
template <>
constexpr auto json::keyed<Source> = std::array{"live", "saved"};

namespace {

using namespace test;
using Cases = std::initializer_list<std::pair<std::string, std::string>>;

/// What is read, written again; or the failure.
template <class T>
std::string reread(std::string_view text, json::Origin origin = json::Origin::document) {
  const auto value = json::read<T>(text, origin);
  return value ? must(json::write(*value)) : value.error().text();
}

TEST(Json, NamesEachSyntaxFaultWithItsPosition) {
  for (const auto& [text, expected] : Cases{
           {"", "EOF while parsing a value at line 1 column 0"},
           {"[1", "EOF while parsing a list at line 1 column 2"},
           {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
           {"\"a", "EOF while parsing a string at line 1 column 2"},
           {"{\"a\" 1}", "expected `:` at line 1 column 6"},
           {"[1\n 2]", "expected `,` or `]` at line 2 column 2"},
           {"{\"a\":1 2", "expected `,` or `}` at line 1 column 8"},
           {"[1,]", "trailing comma at line 1 column 4"},
           {"{1:2}", "key must be a string at line 1 column 2"},
           {"nul!", "expected ident at line 1 column 4"},
           {"?", "expected value at line 1 column 1"},
           {"01", "invalid number at line 1 column 2"},
           {"1e999", "number out of range at line 1 column 5"},
           {"1 1", "trailing characters at line 1 column 3"},
           {R"("\x")", "invalid escape at line 1 column 3"},
           {R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
           {R"("\ud800x")", "unexpected end of hex escape at line 1 column 8"},
           {"\"\xFF\"", "invalid unicode code point at line 1 column 2"},
           {"\"\n\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
           {std::string(100'000, '['), "recursion limit exceeded at line 1 column 129"},
       }) {
    EXPECT_EQ(reread<json::Value>(text), expected);
  }
}

TEST(Json, KeepsValuesExact) {
  const auto* text = R"({"z":[18446744073709551615,-9223372036854775808,2.0,null,true],"a":"\"\n\u0001/é"})";
  // The numbers are the largest unsigned and the smallest signed 64-bit integer, which a detour
  // through double would round. `2.0` must stay a floating point number, and `z` must stay ahead
  // of `a`.
  EXPECT_EQ(reread<json::Value>(text), text);
  EXPECT_EQ(reread<std::string>(R"("\ud83d\ude00\/")"), "\"😀/\"");
  EXPECT_EQ(must(json::write(must(json::read<json::Value>(R"({"a":[],"b":[1,{}]})")), json::Style::pretty)),
            "{\n  \"a\": [],\n  \"b\": [\n    1,\n    {}\n  ]\n}");
  EXPECT_EQ(outcome(json::write(Path("\xFF"))), non_text_path_sentence("\xFF"));
}

// Several failing texts lack `count` as well, yet the sentence is about `colour`: missing fields
// are looked for only at the closing brace, and the first failure sticks.
TEST(Json, MapsRecords) {
  for (const auto& [text, expected] : Cases{
           {R"({"other":[{}],"count":1})", R"({"count":1,"colour":null,"names":["default"]})"},
           {R"([1,{"blue":null}])", R"({"count":1,"colour":"blue","names":["default"]})"},
           {"{}", "missing field `count`"},
           {R"({"count":1,"count":1})", "duplicate field `count`"},
           {R"({"count":2048.0})", "invalid type: floating point `2048.0`, expected u32"},
           {R"({"count":4294967296})", "invalid value: integer `4294967296`, expected u32"},
           {R"({"count":-1})", "invalid value: integer `-1`, expected u32"},
           {R"({"count":1,"names":null})", "invalid type: null, expected a sequence"},
           {R"({"colour":"Red"})", "unknown variant `Red`, expected one of `red`, `green`, `blue`"},
           {R"({"colour":{}})", "invalid value: map, expected map with a single key"},
           {R"({"colour":{"red":1}})", "invalid type: integer `1`, expected unit"},
           {R"({"colour":true})", "invalid type: boolean `true`, expected string or map"},
           {R"("x")", "invalid type: string \"x\", expected struct Sample"},
           {"[1]", "invalid length 1, expected struct Sample with 3 elements"},
           {"[1,null,[],4]", "invalid length 4, expected fewer elements in array"},
       }) {
    // Read as an argument, a failure has no position. The origin also picks some of the sentences:
    // as a document, `[1,null,[],4]` would fail with "trailing characters".
    EXPECT_EQ(reread<Sample>(text, json::Origin::argument), expected);
  }
  // The missing field is noticed once the brace is consumed, hence column 1 of the second line.
  EXPECT_EQ(reread<Sample>("{\n}"), "missing field `count` at line 2 column 1");
}

// The tag may stand anywhere among the keys when read, but is written first. In an array it has to
// be the first element.
TEST(Json, MapsUnions) {
  for (const auto& [text, expected] : Cases{
           {R"({"count":2,"type":"sample"})", R"({"type":"sample","count":2,"colour":null,"names":["default"]})"},
           {R"(["stop"])", R"({"type":"stop"})"},
           {"{}", "missing field `type`"},
           {R"({"type":"stop","type":"stop"})", "duplicate field `type`"},
           {R"({"type":1})", "invalid type: integer `1`, expected variant identifier"},
           {R"({"type":"go"})", "unknown variant `go`, expected `stop` or `sample`"},
           {"1", "invalid type: integer `1`, expected internally tagged enum Action"},
       }) {
    EXPECT_EQ(reread<Action>(text, json::Origin::argument), expected);
  }
  EXPECT_EQ(reread<Source>(R"({"saved":"a.log"})"), R"({"saved":"a.log"})");
}

TEST(Json, PassingOverAValueChecksOnlyItsShape) {
  for (const auto& [text, expected] : Cases{
           {R"(["\ud800",-1e999,{"\udc00":"\ud83d\ude00"}])", "ok"},
           {"\"\xFF\"", "ok"},
           {R"("\x")", "invalid escape at line 1 column 3"},
           {R"("\u12zz")", "invalid escape at line 1 column 7"},
           {"[1,]", "trailing comma at line 1 column 4"},
           {"01", "invalid number at line 1 column 2"},
       }) {
    json::Reader in(text);
    const auto passed = in.pass_value();
    EXPECT_EQ(outcome(in.finish()), expected) << text;
    if (expected == "ok") {
      // Compared only on success, since a value that fails is returned just as far as it was read.
      EXPECT_EQ(passed, text);
    }
  }

  // What comes after is read as strictly as ever.
  json::Reader in(R"(["\ud800","\ud800"])");
  // `pass_value` accepts the first lone surrogate; `read_string` must refuse the same text in the
  // second element. This would break if the lenient mode outlived the call that set it.
  in.enter_array({});
  in.next_element();
  in.pass_value();
  in.next_element();
  in.read_string("a string");
  EXPECT_EQ(outcome(in.finish()), "unexpected end of hex escape at line 1 column 18");
}

// Texts are looked at several bytes at a time, so each byte is tried at each place of such a group and of the rest.
TEST(Json, WritesEveryByteOfATextWhereverItStands) {
  const auto expected = [](unsigned char byte) -> std::string {
    constexpr std::string_view meanings = "\"\\\b\f\n\r\t", letters = "\"\\bfnrt";
    if (const auto index = meanings.find(char(byte)); index != meanings.npos) return {'\\', letters[index]};
    if (byte < 0x20) return fmt::format("\\u{:04x}", byte);
    // A byte from 0x80 up is no UTF-8 on its own between the ASCII letters, so the replacement
    // character is expected.
    return byte < 0x80 ? std::string(1, char(byte)) : "\uFFFD";
  };
  for (int byte = 0; byte < 256; ++byte) {
    // Nineteen places leave a rest of three whether 4, 8 or 16 bytes are taken at a time.
    for (std::size_t at = 0; at < 19; ++at) {
      auto text = std::string(19, 'a');
      text[at] = char(byte);
      const auto written = must(json::write(text));
      EXPECT_EQ(written, fmt::format("\"{}{}{}\"", text.substr(0, at), expected(byte), text.substr(at + 1)))
          << "byte " << byte << " at " << at;
      // Higher bytes were replaced on writing, so only ASCII can come back unchanged.
      if (byte < 0x80) {
        EXPECT_EQ(must(json::read<std::string>(written)), text) << "byte " << byte << " at " << at;
      }
    }
  }
}

TEST(Json, NoMangledTextCrashesTheReader) {
  const std::string whole =
      R"([{"type":"sample","count":12,"colour":{"red":null},"names":["a\u00e9\ud83d\ude00"]},["stop"]])";
  const std::string_view noise = "[]{}\",:\\u0-9e. nt\xFF";
  // The fixed seed makes each run try the same texts, so a failure can be repeated.
  std::mt19937 random(1);
  for (int round = 0; round < 20'000; ++round) {
    // Every fourth round cuts the text short. At least one character stays, because the edits
    // below take a remainder by its size.
    auto text = whole.substr(0, round % 4 ? whole.size() : 1 + random() % whole.size());
    for (auto edits = random() % 4; edits > 0; --edits) text[random() % text.size()] = noise[random() % noise.size()];
    // Whatever passes as records must be JSON at all.
    if (json::read<std::vector<Action>>(text)) {
      EXPECT_EQ(outcome(json::read<json::Value>(text)), "ok") << text;
    }
  }
}

}  // namespace
}  // namespace velmor
