// The metadata of a Forge or NeoForge mod, scanned line by line.
#include "content/details/mods_toml.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)velmor::scan_mods_toml(velmor::fuzz::bytes_of(data, size));
  return 0;
}
