/*
 * Answers what a Java executable is from earlier probes where it can, and runs a new probe where
 * it cannot. A check resolves the path, loads the receipt from disk on first use, and returns the
 * kept result while the fingerprints of the runtime's key files still hold. Otherwise it drops the
 * entry, probes, and saves the map again. The lock that guards the map is taken in load() and kept
 * by the caller until its own work is done.
 */
#include "install/java/check_cache.h"

#include <algorithm>

#include "files/json_file.h"
#include "install/java/discovery.h"
#include "install/java/probe.h"
#include "os/machine.h"

namespace velmor {
namespace {

constexpr std::string_view file_name = "java-checks-v1.json";
/// The executable, two places for a release file, and a VM library.
constexpr std::size_t min_key_files = 4;

// The format and the host apply to the receipt as a whole: if either differs from what is
// expected, the entries are all dropped.
struct InspectionReceipt {
  std::uint32_t format = 1;
  std::string host;
  JavaCheckCache::Entries entries;
};

}  // namespace

/// Written as a pair, which is a record's array form.
template <>
struct json::Codec<CachedJava::File> {
  static void read(Reader& in, CachedJava::File& file) {
    static constexpr auto pair = record("File",  //
                                        field<&CachedJava::File::path>("path"),
                                        field<&CachedJava::File::fingerprint>("fingerprint"));
    read_record(in, pair, &file);
  }
  // An array carries no names, so the order here has to stay that of the record in read(): path,
  // then fingerprint.
  static void write(Writer& out, const CachedJava::File& file) {
    out.begin_array();
    json::write(out, file.path);
    json::write(out, file.fingerprint);
    out.end_array();
  }
};

template <>
constexpr auto json::fields<CachedJava> = json::record("CachedJava",  //
                                                       json::field<&CachedJava::java>("java"),
                                                       json::field<&CachedJava::files>("files"));
template <>
constexpr auto json::fields<InspectionReceipt> = json::record("InspectionReceipt",  //
                                                              json::field<&InspectionReceipt::format>("format"),
                                                              json::field<&InspectionReceipt::host>("host"),
                                                              json::field<&InspectionReceipt::entries>("entries"));

namespace {

/// A probe reports the kernel's release, so its result is outdated by a new kernel.
std::string host_key() {
  // With kernel release 6.1.0 the key is "linux:x86_64:6.1.0".
  const auto platform = host_platform();
  return fmt::format("{}:{}:{}", platform.os, platform.arch, os::kernel_release());
}

// None stands for a missing file as well as for something that is not a regular file. A file that
// appears later therefore differs from the recorded none.
std::optional<Fingerprint> fingerprint_if_regular(const Path& path) {
  const auto info = os::link_info(path);
  return info && info->is_file() ? std::optional(Fingerprint::of(*info)) : std::nullopt;
}

std::vector<Path> find_vm_libraries(const ProbedJava& probed) {
  // Folder names follow Java's own words for an architecture, so x86_64 is looked for under
  // lib/amd64 and x86 under lib/i386. Two roots, three folders and two variants make twelve
  // places, and every library found is returned.
  const auto& arch = probed.java.platform.arch;
  const Path arch_folder = arch == "x86" ? "i386" : arch == "x86_64" ? "amd64" : arch;
  std::vector<Path> libraries;
  for (const auto& root : {probed.home, probed.home / "jre"}) {
    for (const auto& folder : {root / "lib", root / "bin", root / "lib" / arch_folder}) {
      for (const auto* variant : {"server", "client"}) {
        if (auto library = folder / variant / "libjvm.so"; os::is_file(library)) libraries.push_back(library);
      }
    }
  }
  return libraries;
}

/// None for a wrapper script or a version manager's shim, which can lead elsewhere without a file changing.
std::optional<CachedJava> fingerprint_java_files(const ProbedJava& probed) {
  const auto libraries = find_vm_libraries(probed);
  // Without a VM library, an update of the runtime could go unnoticed. If the home that the
  // runtime reported holds a different executable, the probed one merely led there. Neither result
  // is kept.
  if (libraries.empty() || resolve_java_executable(probed.home / "bin/java") != probed.java.path) return std::nullopt;

  // One library makes this a list of four, the least that is_complete accepts. The release files
  // are listed even when absent, so that their later appearance counts as a change.
  std::vector<Path> paths{probed.java.path, probed.home / "release", probed.home / "../release"};
  paths.insert(paths.end(), libraries.begin(), libraries.end());
  CachedJava cached{probed.java};
  for (const auto& path : paths) cached.files.push_back({path, fingerprint_if_regular(path)});
  return cached;
}

bool is_complete(const std::string& key, const CachedJava& cached) {
  // The executable itself needs a fingerprint; an entry with none for it would pass as unchanged
  // for as long as there is no regular file at that path.
  const auto is_executable = [&](const CachedJava::File& file) { return file.path == key && file.fingerprint; };
  return cached.java.path == key && cached.files.size() >= min_key_files &&
         std::ranges::any_of(cached.files, is_executable);
}

bool is_unchanged(const CachedJava& cached) {
  // This is true for an empty list, so entries read from disk have to pass is_complete first.
  return std::ranges::all_of(cached.files,
                             [](const auto& file) { return fingerprint_if_regular(file.path) == file.fingerprint; });
}

}  // namespace

Result<Java> JavaCheckCache::check_java_runtime(const Path& configured, bool force) {
  const auto executable = resolve_java_executable(configured);
  if (!executable) return fail("Java executable not found");

  const auto loaded = load();
  // The reference points into the locked value, so `loaded` has to live as long as `entries` is
  // used.
  auto& entries = **loaded;
  const auto known = entries.find(*executable);
  if (!force && known != entries.end() && is_unchanged(known->second)) return known->second.java;

  // The old result goes before the probe, so a runtime that no longer answers does not keep it.
  entries.erase(*executable);
  const auto probed = probe_java_runtime(*executable);
  if (const auto cached = probed ? fingerprint_java_files(*probed) : std::nullopt) entries[*executable] = *cached;
  // Saved even when the probe failed, so that the removal reaches the disk too. The probe's error
  // is returned after that.
  save_java_checks(entries);
  return TRY(probed).java;
}

void JavaCheckCache::forget_java_check(const Path& executable) {
  const auto loaded = load();
  auto& entries = **loaded;
  // An executable that is gone cannot be resolved. The path is then used as given, which finds the
  // entry if it is already the canonical one.
  entries.erase(resolve_java_executable(executable).value_or(executable));
  save_java_checks(entries);
}

// Hands the lock over together with the entries. The optional inside has a value on return, which
// is why callers may dereference twice. The disk is read once for each cache object.
Locked<std::optional<JavaCheckCache::Entries>> JavaCheckCache::load() {
  auto entries = entries_.lock();
  if (*entries) return entries;

  auto receipt = read_json_cache<InspectionReceipt>(runtimes_ / file_name);
  if (receipt.format != 1 || receipt.host != host_key()) receipt.entries.clear();
  std::erase_if(receipt.entries, [](const auto& entry) { return !is_complete(entry.first, entry.second); });
  *entries = std::move(receipt.entries);
  return entries;
}

/// The price of a failure is one more probe.
void JavaCheckCache::save_java_checks(const Entries& entries) const {
  const InspectionReceipt receipt{.host = host_key(), .entries = entries};
  update_json_file(runtimes_ / file_name, receipt, json::Style::compact).ignore();
}

}  // namespace velmor
