// The metadata inside a mod's jar or a resource pack: fabric.mod.json, mcmod.info, mods.toml, the manifest and the
// icon. ZIP checksums would turn away nearly every mutated archive, so this target packs the input into a sound one:
// the first byte chooses the metadata file, and the rest holds its text, the manifest and the icon, apart at NUL
// bytes. The icon's path is whatever the metadata declares, or "pack.png".
#include <zlib.h>

#include <array>
#include <fstream>

#include "content/details/archive_details.h"
#include "files/zip_archive.h"
#include "fuzz_input.h"

namespace {

/// Little-endian numbers, each of the given number of bytes.
void add_numbers(std::string& bytes, std::initializer_list<std::pair<std::uint64_t, int>> numbers) {
  for (const auto& [number, size] : numbers) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(number >> (8 * i));
  }
}

/// An archive whose entries are stored as they are.
std::string stored_zip(const std::vector<std::pair<std::string, std::string_view>>& entries) {
  std::string bytes;
  std::string directory;
  for (const auto& [name, contents] : entries) {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(contents.data()), static_cast<uInt>(contents.size()));
    const auto offset = bytes.size();
    add_numbers(bytes,
                {{0x04034b50, 4},
                 {10, 2},
                 {0, 2},
                 {0, 2},
                 {0, 4},
                 {crc, 4},
                 {contents.size(), 4},
                 {contents.size(), 4},
                 {name.size(), 2},
                 {0, 2}});
    bytes += name;
    bytes += contents;

    add_numbers(directory,
                {{0x02014b50, 4},
                 {0x031e, 2},
                 {10, 2},
                 {0, 2},
                 {0, 2},
                 {0, 4},
                 {crc, 4},
                 {contents.size(), 4},
                 {contents.size(), 4},
                 {name.size(), 2},
                 {0, 2},
                 {0, 2},
                 {0, 2},
                 {0, 2},
                 {0100644u << 16, 4},
                 {offset, 4}});
    directory += name;
  }
  const auto directory_offset = bytes.size();
  bytes += directory;
  add_numbers(bytes,
              {{0x06054b50, 4},
               {0, 2},
               {0, 2},
               {entries.size(), 2},
               {entries.size(), 2},
               {directory.size(), 4},
               {directory_offset, 4},
               {0, 2}});
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor;
  if (size == 0) return 0;
  constexpr std::array<const char*, 5> metadata_names = {
      "fabric.mod.json", "mcmod.info", "META-INF/neoforge.mods.toml", "META-INF/mods.toml", "pack.mcmeta"};
  const auto [metadata, manifest, icon] = fuzz::pieces<3>(fuzz::bytes_of(data + 1, size - 1));
  std::vector<std::pair<std::string, std::string_view>> entries = {
      {metadata_names[data[0] % metadata_names.size()], metadata}, {"META-INF/MANIFEST.MF", manifest}};

  // The icon goes where the metadata points, so that finding and reading it is reached.
  auto archive = ZipArchive::from_bytes(stored_zip(entries));
  if (!archive) std::abort();
  const auto declared = read_archive_details(*archive).icon_path.value_or("pack.png");
  entries.emplace_back(declared.empty() ? "pack.png" : declared, icon);

  fuzz::clear_scratch_folder();
  const auto path = fuzz::scratch_folder() / "mod.jar";
  const auto bytes = stored_zip(entries);
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  archive = ZipArchive::open(path);
  if (!archive) std::abort();
  if (const auto details = read_archive_details(*archive); details.icon_path) {
    (void)read_icon_data_url(path, *details.icon_path);
  }
  return 0;
}
