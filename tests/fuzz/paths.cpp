// The relative paths that packs, catalogues and version profiles name, and the download addresses of packs. What any
// of them resolves to must lie inside its base.
#include <cstdlib>

#include "catalog/portable_path.h"
#include "files/managed_path.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  const auto text = fuzz::bytes_of(data, size);
  const Path base = "/instances/a";
  for (const auto& resolved : {join_artifact_path(base, text), resolve_portable_path(base, text)}) {
    if (resolved && !is_within(*resolved, base)) std::abort();
  }
  (void)check_portable_path(text);
  (void)check_pack_download_host(text);
  return 0;
}
