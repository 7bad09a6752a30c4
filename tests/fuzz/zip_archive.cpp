// A ZIP archive from a stranger: a pack, a mod or a resource pack. Lists and reads every entry, then reads what the
// launcher takes from such an archive: its loader metadata and a pack's index or manifest.
#include "content/details/archive_details.h"
#include "fuzz_input.h"
#include "packs/pack_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  const auto archive = ZipArchive::from_bytes(std::string(fuzz::bytes_of(data, size)));
  if (!archive) return 0;
  if (const auto entries = archive->entries()) {
    for (const auto& entry : *entries) (void)archive->read(entry, 1 << 20);
  }
  (void)read_archive_details(*archive);
  (void)read_modrinth_index_from_archive(*archive, "modrinth.index.json");
  (void)read_curseforge_manifest_from_archive(*archive, "manifest.json");
  return 0;
}
