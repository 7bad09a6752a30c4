// A tar.gz archive, as a Java runtime arrives: unpacked into an empty folder, whose outside it must never touch.
#include "files/tar_archive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  fuzz::clear_scratch_folder();
  const auto archive = fuzz::scratch_folder() / "archive.tar.gz";
  std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  (void)extract_tar_gz(archive, fuzz::scratch_folder() / "unpacked");
  // A link that led out would have let an entry land beside the destination.
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratch_folder())) {
    if (entry.path() != archive && entry.path().filename() != "unpacked") std::abort();
  }
  return 0;
}
