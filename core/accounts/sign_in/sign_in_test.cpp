/*
 * Pins the parts of a sign-in that can be checked without a network: the digest that gets signed,
 * the redirect address, a damaged saved sign-in and the wait that a busy service asks for.
 */
#include "accounts/sign_in/failures.h"
#include "accounts/sign_in/sign_in_client.h"
#include "base/encoding.h"
#include "support/support.h"

namespace velmor {
namespace {

TEST(SignedRequest, HashesToTheKnownAnswer) {
  // Every input is fixed, the time included, so a change to the order or the encoding of the
  // hashed fields shows as another digest.
  const SignedRequest request{
      WallClock::from_time_t(1586999965), "POST", "/path?query=1", "XBL3.0 x=userid;jsonwebtoken", "thebodygoeshere"};
  EXPECT_EQ(to_hex(request.digest()), "f7d61b6f8d4dcd86da1aa8553f0ee7c15450811e7cd2759364e22f67d853ff50");
}

TEST(DesktopRedirect, IsOneExactAddress) {
  EXPECT_TRUE(is_desktop_redirect("https://login.live.com/oauth20_desktop.srf?code=1#x"));
  // Each address but the last departs from the right one in a single part: scheme, port, user
  // name, host or path.
  for (const auto* address : {"http://login.live.com/oauth20_desktop.srf",
                              "https://login.live.com:8443/oauth20_desktop.srf",
                              "https://me@login.live.com/oauth20_desktop.srf",
                              "https://login.live.com.evil.test/oauth20_desktop.srf",
                              "https://login.live.com/oauth20_desktop.srf/more",
                              "about:blank"}) {
    EXPECT_FALSE(is_desktop_redirect(address)) << address;
  }
}

TEST(SavedSignIn, IsNeverQuotedWhenItIsDamaged) {
  // The schema holds text where a parser's own message might repeat it, and the outcome must not.
  const auto decoded = decode_saved_sign_in(R"({"schema":"the-secret"})");
  EXPECT_EQ(test::outcome(decoded), "Saved sign-in could not be read. Sign in again.");
  EXPECT_EQ(classify_sign_in_error(decoded.error()).kind, AccountErrorKind::sign_in_required);
}

TEST(SignInFailure, CarriesTheTimeToWaitInEveryForm) {
  // A date is measured from the answer's own date header, not from this machine's clock: 60
  // seconds ahead gives 61, and a date already past gives 1.
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"+30", 30},
      {"Wed, 01 Jan 2025 00:01:00 GMT", 61},
      {"Tue, 31 Dec 2024 00:00:00 GMT", 1},
      {"soon", std::nullopt},
  };
  for (const auto& [header, seconds] : cases) {
    const HttpResponse response{.status = 408,
                                .headers = {{"date", "Wed, 01 Jan 2025 00:00:00 GMT"}, {"retry-after", header}}};
    // The added context must not hide the wait from the classification.
    const auto error = classify_sign_in_error(check_sign_in_service_available(response).context("Refreshing").error());
    EXPECT_EQ(error.kind, AccountErrorKind::service);
    EXPECT_EQ(error.retry_after_seconds, seconds) << header;
  }
}

}  // namespace
}  // namespace velmor
