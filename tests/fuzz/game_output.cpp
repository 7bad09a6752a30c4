// The game's output stream: XML log events with anything between them, arriving in blocks cut at any byte. No line
// handed on may be longer than the bound, and each is redacted as it would be before it is shown.
#include "game/logs/game_output.h"

#include <cstdlib>

#include "fuzz_input.h"
#include "game/logs/redaction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  if (size == 0) return 0;
  // The first byte sets the size of the blocks, so that the cuts fall everywhere.
  const std::size_t block = 1 + data[0] % 97;
  auto stream = fuzz::bytes_of(data + 1, size - 1);
  Redactor redactor;
  redactor.add_secret("eyJhbGciOiJIUzI1NiJ9.secret");
  GameOutput output([&](std::string text) {
    if (text.size() > GameOutput::max_line_bytes) std::abort();
    redactor.redact(text);
  });
  for (; !stream.empty(); stream.remove_prefix(std::min(block, stream.size()))) output.add(stream.substr(0, block));
  output.finish();
  return 0;
}
