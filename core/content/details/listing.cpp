/*
 * Turns the files of a content folder into the rows a page shows, and fetches icons for names it
 * asks about. describe_content takes details from the cache, reads the missing ones in parallel,
 * and builds one view per selected entry. Anything but a mod is then named after its release in
 * the manifest. Readings refer to the entries inside the listing, so that vector must stay
 * unchanged until the views are built. Icons take a separate path, which checks each name and link
 * before it opens an archive.
 */
#include "content/details/listing.h"

#include <bit>
#include <charconv>
#include <initializer_list>

#include "content/details/details_cache.h"
#include "content/store/objects.h"

namespace velmor {

template <>
constexpr auto json::fields<ContentDetails> = json::record("ContentDetails",  //
                                                           json::field<&ContentDetails::filename>("filename"),
                                                           json::field<&ContentDetails::name>("name"),
                                                           json::field<&ContentDetails::version>("version"),
                                                           json::field<&ContentDetails::file_key>("file_key"));

template <>
constexpr auto json::fields<ContentListing> = json::record("ContentListing",  //
                                                           json::field<&ContentListing::files>("files"),
                                                           json::field<&ContentListing::details>("details"));
VELMOR_JSON_RECORD(ContentListing);

namespace {

struct Reading {
  const ContentEntry& entry;
  std::optional<ModDetails> found;
};

/// The listing has inspected every file already, so an unchanged one costs no further system call.
std::vector<Reading> read_details(const std::vector<ContentEntry>& entries, std::optional<bool> bundled,
                                  ModDetailsCache& cache) {
  std::vector<Reading> readings;
  readings.reserve(entries.size());
  std::vector<std::size_t> misses;
  std::string path;
  for (const auto& entry : entries) {
    // Without a value all entries are taken. Otherwise only some get details while the listing
    // keeps every file, so the two lists must be matched by filename and not by position.
    if (bundled && entry.bundled != *bundled) continue;
    entry.write_path(path);
    auto cached = cache.find(path, entry.fingerprint);
    // The size before the push is the index this reading will have. Directories are never opened
    // and stay without details.
    if (!cached && !entry.is_directory) misses.push_back(readings.size());
    readings.push_back({entry, std::move(cached)});
  }
  // No lock is needed: the vector no longer grows, and each worker writes only the element at its
  // own index.
  for_each_parallel(archive_readers, misses, [&](std::size_t index) {
    readings[index].found = cache.read_mod_details(readings[index].entry.path());
    return Result<>();
  }).ignore();
  cache.save_soon();
  return readings;
}

/// SipHash-1-3 with both keys zero, of whole 64-bit words: a stamp for every file of a listing costs next to nothing.
std::uint64_t sip_hash_1_3(std::initializer_list<std::uint64_t> words) {
  std::uint64_t v0 = 0x736f6d6570736575, v1 = 0x646f72616e646f6d, v2 = 0x6c7967656e657261, v3 = 0x7465646279746573;
  // The comma runs the steps from left to right, and each uses the result of the one before, so
  // they cannot be reordered.
  const auto round = [&] {
    v0 += v1, v1 = std::rotl(v1, 13), v1 ^= v0, v0 = std::rotl(v0, 32);
    v2 += v3, v3 = std::rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = std::rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = std::rotl(v1, 17), v1 ^= v2, v2 = std::rotl(v2, 32);
  };
  const auto compress = [&](std::uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  };
  for (const auto word : words) compress(word);
  // The closing word carries the input length in bytes in its top byte. Three words make 24, so it
  // is 24 << 56. Whole words leave no trailing bytes to add.
  compress(std::uint64_t(words.size() * 8) << 56);
  v2 ^= 0xff;
  round(), round(), round();
  return v0 ^ v1 ^ v2 ^ v3;
}

/// Changes with the file and is the same in every run, so that the page may key its rows and icons by it.
std::string mod_stamp(const Fingerprint& fingerprint) {
  // The names bind by position, so they must follow the order of the members in Fingerprint.
  const auto& [size, modified, created] = fingerprint;
  // A fixed unit keeps the stamp independent of the tick length of the file clock.
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  // Sixteen hexadecimal digits hold any 64-bit value. to_chars adds no terminator and no leading
  // zeros, so 255 would give "ff" and the length varies.
  char digits[16];
  const auto end = std::to_chars(
      std::begin(digits), std::end(digits), sip_hash_1_3({size, std::uint64_t(nanoseconds), created}), 16);
  return std::string(std::begin(digits), end.ptr);
}

ContentDetails mod_details_view(Reading reading) {
  ContentDetails details{.filename = reading.entry.filename};
  // Directories and files that could not be read keep only their filename and get no key.
  if (!reading.found) return details;
  auto& [fingerprint, metadata] = *reading.found;
  details.name = std::move(metadata.name);
  details.version = std::move(metadata.version);
  details.file_key = mod_stamp(fingerprint);
  return details;
}

/// Packs carry no name of their own, so the catalogue's is the best there is.
void name_after_release(ContentDetails& details, const ContentManifest& manifest, ContentKind kind) {
  const auto* record = find_manifest_entry(manifest, content_manifest_path(kind, details.filename));
  // A file that the manifest does not know, or knows without a release, keeps what its archive
  // declared.
  if (!record || !record->version) return;
  const auto& release = *record->version;
  details.name = release.name;
  // A version number that merely repeats the name is dropped. This also clears a version taken
  // from the archive.
  details.version = release.version_number != release.name ? std::optional(release.version_number) : std::nullopt;
}

// The details give the path of the icon, from the cache when the file is unchanged. The image
// itself is read from the archive each time.
std::optional<std::string> mod_icon_data_url(const Path& path, ModDetailsCache& cache) {
  const auto details = cache.read_mod_details(path);
  if (!details || !details->metadata.icon_path) return std::nullopt;
  return read_icon_data_url(path, *details->metadata.icon_path);
}

}  // namespace

ContentListing describe_content(SharedContentEntries listed, ContentKind kind, std::optional<bool> bundled,
                                ModDetailsCache& cache) {
  // Moving the entries comes first, because the readings point into listing.files. The manifest in
  // listed is not touched by the move.
  ContentListing listing{.files = std::move(listed.entries)};
  auto readings = read_details(listing.files, bundled, cache);
  listing.details.reserve(readings.size());
  for (auto& reading : readings) {
    auto& details = listing.details.emplace_back(mod_details_view(std::move(reading)));
    // The manifest is dereferenced for other kinds than mods, so it must be present for those.
    if (kind != ContentKind::mod) name_after_release(details, *listed.manifest, kind);
  }
  return listing;
}

Result<ContentIcons> read_content_icons(const Instance& instance, ContentKind kind,
                                        const std::vector<std::string>& filenames, const Path& data_directory,
                                        ModDetailsCache& cache) {
  ContentIcons icons;
  for (const auto& name : filenames) {
    const auto path = locate_content_file(instance.directory / folder_name(kind), name);
    // One bad name fails the whole request, with no icons returned.
    if (!path || !has_content_extension(kind, name)) return fail("Invalid mod filename");
    // A file whose link does not verify is left out of the result, while a verified one without a
    // usable icon is listed with none.
    if (verify_shared_mod_link(data_directory, *path)) icons[name] = mod_icon_data_url(*path, cache);
  }
  return icons;
}

}  // namespace velmor
