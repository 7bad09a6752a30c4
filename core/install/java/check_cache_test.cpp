/*
 * Tests how the printed properties are parsed and when a kept probe result is used again. A shell
 * script plays the runtime: each run adds one character to a file, so the size of that file is the
 * number of probes so far.
 */
#include "install/java/check_cache.h"

#include "install/java/probe.h"
#include "support/support.h"

namespace velmor {
namespace {

using test::must;
using test::outcome;

// The lines are indented, and java.version.date stands before java.version, so the parser has to
// trim and must not stop at a name that merely begins alike.
std::string properties(std::string_view version, std::string_view arch = "amd64", const Path& home = "/jre") {
  return fmt::format(
      "    java.version.date = 2024\n    java.version = {}\n    os.arch = {}\n    os.version = 6.1\n    java.home = "
      "{}\n",
      version,
      arch,
      home);
}

TEST(JavaProbe, ReadsEveryFormOfVersion) {
  for (const auto& [version, major] : {std::pair{"1.8.0_392", 8u}, {"17.0.2", 17u}, {"21", 21u}, {"9-ea", 9u}}) {
    EXPECT_EQ(must(read_java_properties("java", properties(version))).java,
              (Java{"/jre/bin/java", major, {"linux", "x86_64", "6.1"}}));
  }
  // A lone "1" is taken for the old prefix, and nothing is left after it to parse.
  EXPECT_EQ(outcome(read_java_properties("java", properties("1"))), "cannot parse integer from empty string");
  EXPECT_EQ(outcome(read_java_properties("java", properties("17", "ppc64le"))), "Unsupported Java architecture");
  EXPECT_EQ(outcome(read_java_properties("java", "")), "Java did not report java.version");
}

/// A runtime that counts its probes.
class JavaChecks : public testing::Test {
 protected:
  JavaChecks() {
    // The properties go to standard error, since that is the stream the probe reads. The home is
    // the sandbox's jre, so the script counts as that home's own executable.
    const auto script = fmt::format(
        "#!/bin/sh\nprintf x >> {}\necho '{}' >&2\n", sandbox / "probes", properties("17", "amd64", sandbox / "jre"));
    std::filesystem::permissions(test::put_file(java, script), std::filesystem::perms::owner_all);
    test::put_file(vm, "a VM");
  }

  /// Through a new cache, as after a restart.
  std::size_t probes_after_check(bool force = false) {
    must(JavaCheckCache(sandbox.path()).check_java_runtime(java, force));
    return test::file_text(sandbox / "probes").size();
  }

  // Declared before the two paths, whose initializers use it.
  test::Sandbox sandbox;
  Path java = sandbox / "jre/bin/java";
  Path vm = sandbox / "jre/lib/server/libjvm.so";
};

TEST_F(JavaChecks, AreRepeatedOnlyForAReason) {
  EXPECT_EQ(probes_after_check(), 1u);
  EXPECT_EQ(probes_after_check(), 1u);
  EXPECT_EQ(probes_after_check(true), 2u);

  // A changed library, a release file that appears, and a forgotten entry each cost one more
  // probe.
  test::put_file(vm, "an updated VM");
  EXPECT_EQ(probes_after_check(), 3u);
  test::put_file(sandbox / "jre/release", "a file that was not there");
  EXPECT_EQ(probes_after_check(), 4u);
  JavaCheckCache(sandbox.path()).forget_java_check(java);
  EXPECT_EQ(probes_after_check(), 5u);

  const auto file = sandbox / "runtimes/java-checks-v1.json";
  // Puts "older" before the kernel release, so the host no longer matches and the receipt is
  // dropped. The sixth probe writes a new one, which the next check can use.
  test::put_file(file, replace_all(test::file_text(file), "linux:x86_64:", "linux:x86_64:older"));
  EXPECT_EQ(probes_after_check(), 6u);
  EXPECT_EQ(probes_after_check(), 6u);
}

TEST_F(JavaChecks, AreNotKeptForAWrapper) {
  // The copy still reports the jre as its home, but bin/java there is another file, so nothing is
  // kept and each check probes.
  std::filesystem::copy(java, sandbox / "wrapper");
  java = sandbox / "wrapper";
  EXPECT_EQ(probes_after_check(), 1u);
  EXPECT_EQ(probes_after_check(), 2u);
}

}  // namespace
}  // namespace velmor
