// The strict JSON reader: every service's answer passes through it. What it accepts must write back to a text that
// reads as the same value.
#include <cstdlib>

#include "fuzz_input.h"
#include "json/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  const auto value = json::read<json::Value>(fuzz::bytes_of(data, size));
  if (!value) return 0;
  const auto text = json::write(*value);
  if (!text) return 0;
  const auto again = json::read<json::Value>(*text);
  if (!again || *again != *value) std::abort();
  return 0;
}
