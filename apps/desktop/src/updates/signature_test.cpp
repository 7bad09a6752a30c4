/*
 * Tests the signature checks with keys and signatures made by the real minisign program, which
 * must be installed at the path that `tool` runs. A `Signer` creates a key pair in its own folder
 * and signs bytes on request; the tests wrap the resulting text in Base64, as the checks expect,
 * and compare the outcome with "ok" or the exact failure sentence.
 */
#include "updates/signature.h"

#include "base/encoding.h"
#include "base/text.h"
#include "os/process.h"
#include "support/support.h"

namespace velmor::updates {
namespace {

using namespace test;

/// Keys and signatures made by the signing tool that releases are made with.
class Signer {
 public:
  // `-W` creates the secret key without a password, so the tool does not stop to ask for one.
  // `folder_` is ready by then, since members are initialised before the constructor body runs.
  Signer() { tool({"-G", "-W", "-p", public_key_file().string(), "-s", secret_key_file().string()}); }

  std::string public_key() const { return to_base64(file_text(public_key_file())); }

  /// `-l` makes a signature of the package itself rather than of its digest.
  std::string sign(std::string_view bytes, std::string_view comment, std::vector<std::string> options = {}) const {
    // Each call writes to the same two paths, so the signature is read back before the next call
    // can replace it.
    const auto package = put_file(folder_ / "package", bytes);
    const auto signature = folder_ / "package.minisig";
    std::vector<std::string> arguments{"-S",
                                       "-s",
                                       secret_key_file().string(),
                                       "-m",
                                       package.string(),
                                       "-x",
                                       signature.string(),
                                       "-t",
                                       std::string(comment)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    tool(arguments);
    // The plain text is returned, not its Base64 form, so that a test can alter it before wrapping
    // it.
    return file_text(signature);
  }

 private:
  Path public_key_file() const { return folder_ / "key.pub"; }
  Path secret_key_file() const { return folder_ / "key.secret"; }

  // Throws because the constructor has no result to return; GoogleTest reports the exception, with
  // the tool's own error text, as a failed test.
  static void tool(std::vector<std::string> arguments) {
    const auto finished = must(os::run({.program = "/usr/bin/minisign", .arguments = std::move(arguments)}, 30s));
    if (finished.exit_code != 0) throw std::runtime_error(finished.errors);
  }

  Sandbox folder_;
};

TEST(Signature, VerifiesBothFormsAndGivesTheTrustedComment) {
  const Signer signer;
  // The first round signs the digest, the second the package itself; both must end in the same
  // results.
  for (const auto& options : {std::vector<std::string>{}, std::vector<std::string>{"-l"}}) {
    const auto signature = to_base64(signer.sign("the package", "version:1.2.3", options));
    EXPECT_EQ(outcome(verify_detached_signature("the package", signature, signer.public_key())), "ok");
    EXPECT_EQ(must(verify_detached_signature("the package", signature, signer.public_key())), "version:1.2.3");
    // One letter differs in case, which is enough to break either form.
    EXPECT_EQ(outcome(verify_detached_signature("the packagE", signature, signer.public_key())),
              "The signature does not match the package");
  }
}

TEST(Signature, RefusesAnotherKeyAChangedCommentAndMalformedText) {
  const Signer signer, stranger;
  const auto signature = signer.sign("bytes", "version:1.0.0");
  // The two signers have different key ids, so this stops at the id comparison, before any
  // signature is checked.
  EXPECT_EQ(outcome(verify_detached_signature("bytes", to_base64(signature), stranger.public_key())),
            "The signature was made with another key");

  // Only the 13 characters of the version piece change. The signature over the package still
  // holds, so it is the second signature that has to catch this.
  auto changed = signature;
  changed.replace(changed.find("version:1.0.0"), 13, "version:9.0.0");
  EXPECT_EQ(outcome(verify_detached_signature("bytes", to_base64(changed), signer.public_key())),
            "The signature's trusted comment was changed");

  EXPECT_EQ(outcome(verify_detached_signature("bytes", "not base64!", signer.public_key())),
            "The update signature is not valid Base64");
  // Valid Base64 and valid text, but one line where a signature has four.
  EXPECT_EQ(outcome(verify_detached_signature("bytes", to_base64("one line\n"), signer.public_key())),
            "The update signature is malformed");
  // The bytes FF and FE never occur in UTF-8. The signature is good here, so the failure can come
  // only from the key.
  EXPECT_EQ(outcome(verify_detached_signature("bytes", to_base64(signature), to_base64("\xff\xfe"))),
            "The update public key is not UTF-8 text");
}

TEST(Signature, ThePackageMustBeTheSignedVersion) {
  const Signer signer;
  // The signature is valid in every call of this helper, so the version rules alone decide the
  // outcome.
  const auto verify = [&](std::string_view comment, std::string_view expected, bool require) {
    const auto signature = to_base64(signer.sign("bytes", comment));
    return outcome(verify_update_package("bytes", signature, signer.public_key(), expected, require, "Saved update"));
  };
  EXPECT_EQ(verify("file:velmor\tversion:v2.4.1", "2.4.1", true), "ok");
  // A version that is named must match even when none is required.
  EXPECT_EQ(verify("version:2.4.1", "2.4.2", false), "Saved update version does not match its signature");
  // The same comment twice: the flag alone turns a missing version into a failure.
  EXPECT_EQ(verify("file:velmor", "2.4.1", false), "ok");
  EXPECT_EQ(verify("file:velmor", "2.4.1", true), "Saved update has no signed version");
  // The version would match, so the failure comes from the signature; the sentence also shows how
  // the subject is put before the inner failure.
  EXPECT_EQ(outcome(verify_update_package("other",
                                          to_base64(signer.sign("bytes", "version:1.0.0")),
                                          signer.public_key(),
                                          "1.0.0",
                                          false,
                                          "Saved update")),
            "Saved update signature is invalid: The signature does not match the package");
}

}  // namespace
}  // namespace velmor::updates
