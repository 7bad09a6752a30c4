#include "game/logs/redaction.h"

#include "support/support.h"

namespace velmor {
namespace {

TEST(Redactor, ReplacesTokensAndNothingElse) {
  Redactor redactor;
  redactor.add_secret("s3cret");
  redactor.add_secret("");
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
       }) {
    auto text = line;
    redactor.redact(text);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace velmor
