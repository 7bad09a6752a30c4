// The status that a server answers to the server list ping.
#include "fuzz_input.h"
#include "game/servers/server_ping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)velmor::parse_server_status(velmor::fuzz::bytes_of(data, size));
  return 0;
}
