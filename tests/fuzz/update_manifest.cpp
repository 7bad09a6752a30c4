// What the update service sends: a channel's release manifest, and a package with its detached signature and the key
// it is checked against. The input holds the manifest, the package, the signature and the key, apart at NUL bytes.
#include "fuzz_input.h"
#include "updates/releases.h"
#include "updates/signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  const auto [manifest, package, signature, key] = fuzz::pieces<4>(fuzz::bytes_of(data, size));
  if (const auto release = updates::read_release_manifest(manifest)) {
    (void)updates::is_newer_version(release->version, "0.1.5");
  }
  (void)updates::compare_versions(package, signature);
  if (const auto comment = updates::verify_detached_signature(package, signature, key)) {
    (void)updates::signed_version(*comment);
  }
  (void)updates::signed_version(manifest);
  return 0;
}
