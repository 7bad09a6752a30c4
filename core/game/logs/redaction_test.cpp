/*
 * Runs a table of log lines through one Redactor and compares each result with the exact text
 * expected. The table pairs lines that hold a token with near misses that must come out unchanged,
 * so loosening a pattern shows up here just as missing a token does.
 */
#include "game/logs/redaction.h"

#include "support/support.h"

namespace velmor {
namespace {

TEST(Redactor, ReplacesTokensAndNothingElse) {
  Redactor redactor;
  redactor.add_secret("s3cret");
  // An empty string occurs at every position of a text, so it must not count as a secret; the
  // lines below that expect no change would catch it.
  redactor.add_secret("");
  // One Redactor serves all lines: only the first needs the added secret, the others are
  // recognized by their form or by the name in front. What surrounds a token, such as quotes,
  // brackets, a final full stop or the next parameter, has to survive.
  for (const auto& [line, expected] : std::initializer_list<std::pair<std::string, std::string>>{
           {"a s3cret, twice: s3cret", "a <redacted-token>, twice: <redacted-token>"},
           {"got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln-_ ok", "got <redacted-token> ok"},
           {"XBL3.0 x=123;eyJlbmMiOiJBMTI4Q0JDIn0.a2V5.aXY.Y2lwaGVy.dGFn.", "XBL3.0 x=123;<redacted-token>."},
           {"(Session ID is token:0123456789abcdef0123:42)", "(Session ID is token:<redacted-token>:42)"},
           {"[--accessToken, 0123456789abcdef, --demo]", "[--accessToken, <redacted-token>, --demo]"},
           {R"({"access_token": "0123456789abcdef"})", R"({"access_token": "<redacted-token>"})"},
           {"\xff Authorization: Bearer 0123456789abcdef", "\xff Authorization: Bearer <redacted-token>"},
           {"Unexpected token: some_long_identifier_name", "Unexpected token: some_long_identifier_name"},
           {"at a.AccessTokenProviderFactoryImplementation", "at a.AccessTokenProviderFactoryImplementation"},
           // An encrypted token whose key is agreed has an empty second part.
           {"jwe eyJhbGciOiJkaXIifQ..aXZpdg.Y2lwaGVydGV4dA.dGFn end", "jwe <redacted-token> end"},
           {"cut eyJhbGciOiJkaXIifQ.", "cut <redacted-token>"},
           {"Token: EwBwA+l3BAAUWm1xSeJRIJK6txKjBez4Q/1Qx8j2MAEAAA4jW9Lk== (expires)",
            "Token: <redacted-token> (expires)"},
           {"t=EwAoA+l3BAAUWm1xSeJRIJK6txKjBez4QAAAAAAAAAAAAAAAAAAAAAAA;", "t=<redacted-token>;"},
           {"Eww, EwDisabledWorldGeneratorSettings and EwAAA stay",
            "Eww, EwDisabledWorldGeneratorSettings and EwAAA stay"},
           {R"({"Properties":{"RpsTicket":"d=0123456789abcdefghij"}})",
            R"({"Properties":{"RpsTicket":"<redacted-token>"}})"},
           {"RpsTicket d=0123456789abcdefghij", "RpsTicket <redacted-token>"},
           {"x-access-token: 0123456789abcdef0123", "x-access-token: <redacted-token>"},
           {"refresh_token=M.C507_BAY.0.U.-Cr%21abc*def$0123456789&scope=x", "refresh_token=<redacted-token>&scope=x"},
           {R"({\"accessToken\":\"0123456789\/abcdef\/ghij\"})", R"({\"accessToken\":\"<redacted-token>\"})"},
           {"the access token expired; refresh-token: short", "the access token expired; refresh-token: short"},
       }) {
    // The table's strings are const and redact() works in place, so it gets a copy.
    auto text = line;
    redactor.redact(text);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace velmor
