// The index of a Modrinth pack and the manifest of a CurseForge pack, read and checked as an import does.
#include "fuzz_input.h"
#include "packs/pack_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  const auto text = fuzz::bytes_of(data, size);
  if (const auto index = json::read<Index>(text)) {
    (void)check_modrinth_index(*index);
    (void)loader_from_pack_dependencies(index->dependencies);
    for (const auto& file : index->files) (void)pack_file_client_requirement(file);
  }
  if (const auto manifest = json::read<curseforge_pack::Manifest>(text)) (void)validate_curseforge_manifest(*manifest);
  return 0;
}
