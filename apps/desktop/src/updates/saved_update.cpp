/*
 * Keeps one downloaded package beside a JSON receipt and decides at a later start whether the pair
 * may still be used. Saving clears the old pair and writes the new one; loading compares the
 * receipt with the wanted release and verifies the package's signature before it hands over the
 * bytes. A pair that does not match or does not verify is removed, so it is not met again at the
 * next start. The question whether an update is waiting is answered from the receipt and the
 * package's file entry alone, without verifying anything.
 */
#include "updates/saved_update.h"

#include "files/atomic_write.h"
#include "files/managed_path.h"
#include "json/json.h"
#include "updates/signature.h"

namespace velmor {

// These words are the keys in pending.json. Receipts already on disk carry them, so a renamed key
// would no longer find its saved value.
template <>
inline constexpr auto json::fields<updates::Release> = json::record(
    "Release", json::field<&updates::Release::version>("version"),
    json::field<&updates::Release::signature>("signature"), json::field<&updates::Release::url>("url"),
    json::field<&updates::Release::target>("target"), json::field<&updates::Release::channel>("channel"),
    json::field<&updates::Release::account>("account"), json::field<&updates::Release::executable>("executable"));

template <>
inline constexpr auto json::fields<updates::Receipt> = json::record(
    "Receipt", json::field<&updates::Receipt::schema>("schema"), json::field<&updates::Receipt::release>("release"),
    json::field<&updates::Receipt::attempted>("attempted"));

}  // namespace velmor

namespace velmor::updates {
namespace {

// 65,536 bytes; a receipt of exactly that size is still read.
constexpr std::uint64_t receipt_limit = 64 << 10;
// 2 GiB. The conversion comes before the shift because 2 << 30 is 2^31, one more than a 32-bit int
// can hold.
constexpr std::uint64_t package_limit = std::uint64_t(2) << 30;

Path receipt_path(const Path& folder) { return folder / "pending.json"; }
Path package_path(const Path& folder) { return folder / "package.bin"; }

Result<> write_receipt(const Path& folder, const Receipt& receipt) {
  const auto path = receipt_path(folder);
  TRY(reject_symlinked_path(path));
  // The text is made before the file is touched, so a receipt that cannot be turned into JSON
  // leaves the one on disk as it was.
  const auto text = TRY(json::write(receipt));
  return write_file_atomically(path, text);
}

Result<std::string> read_saved_package(const Path& folder) {
  const auto path = package_path(folder);
  TRY(reject_symlinked_path(path));
  const auto info = TRY(os::file_info(path).context("Could not read {}", path));
  // Refuses an oversized file by its measured size, before its bytes are read into memory.
  if (info.size > package_limit) return fail("Saved update is too large");
  // The file may have grown since it was measured.
  auto bytes = TRY(os::read_file(path, package_limit + 1).context("Could not read {}", path));
  // Asking for one byte more than the limit is what lets this test notice a file that has grown;
  // exactly 2 GiB still passes.
  if (bytes.size() > package_limit) return fail("Saved update is too large");
  return bytes;
}

// Takes the signature and version from the receipt itself, so the receipt must have been matched
// against the wanted release first, as load_saved_update does.
Result<SavedPackage> load_matching_package(const Path& folder, const Receipt& receipt, const SignatureCheck& check) {
  auto bytes = TRY(read_saved_package(folder));
  TRY(verify_update_package(bytes,
                            receipt.release.signature,
                            check.public_key,
                            receipt.release.version,
                            check.require_signed_version,
                            "Saved update"));
  return SavedPackage{.bytes = std::move(bytes), .not_yet_attempted = !receipt.attempted};
}

}  // namespace

Path saved_update_folder(const Path& data_directory) { return data_directory / "launcher-update"; }

// A receipt of another schema is returned if it still reads. The number is compared later, in
// receipt_matches and is_saved_update_waiting.
Result<Receipt> read_update_receipt(const Path& folder) {
  const auto path = receipt_path(folder);
  TRY(reject_symlinked_path(path));
  const auto info = TRY(os::file_info(path).context("Could not read {}", path));
  if (info.size > receipt_limit) return fail("Update receipt is too large");
  const auto text = TRY(os::read_file(path, receipt_limit).context("Could not read {}", path));
  return json::read<Receipt>(text).context("Could not read {}", path);
}

// Doubt counts as no receipt: a symlinked path or a failed lookup gives false, and marking and
// loading then return early.
bool has_update_receipt(const Path& folder) {
  const auto path = receipt_path(folder);
  return reject_symlinked_path(path) && os::find_entry(path).value_or(std::nullopt).has_value();
}

Result<> mark_receipt_attempted(const Path& folder) {
  if (!has_update_receipt(folder)) return {};
  auto receipt = TRY(read_update_receipt(folder));
  receipt.attempted = true;
  return write_receipt(folder, receipt);
}

Result<> remove_saved_update_files(const Path& folder) {
  // The receipt goes first. If the package then cannot be removed, what stays is a package without
  // a receipt, which counts as no saved update.
  for (const auto& path : {receipt_path(folder), package_path(folder)}) {
    TRY(reject_symlinked_path(path));
    if (const auto removed = os::remove_file(path); !removed && !removed.error().is_not_found()) {
      return fail(removed.error().wrapped_in(fmt::format("Could not remove {}", path)));
    }
  }
  return {};
}

// The attempted flag is left out, so a package that was tried before still loads, with
// not_yet_attempted false. Paths are compared by their elements, so "/opt//velmor/velmor" equals
// "/opt/velmor/velmor".
bool receipt_matches(const Receipt& receipt, const Release& release) {
  const auto& saved = receipt.release;
  return receipt.schema == 1 && saved.version == release.version && saved.signature == release.signature &&
         saved.url == release.url && saved.target == release.target && saved.channel == release.channel &&
         saved.account == release.account && saved.executable.compare(release.executable) == 0;
}

std::optional<std::string> save_update_for_next_startup(const Path& data_directory, const Release& release,
                                                        std::string_view bytes) {
  const auto folder = saved_update_folder(data_directory);
  const auto saved = [&]() -> Result<> {
    // Without this, a new package would lie beside an old receipt until the new one is written,
    // and an interruption there would leave a receipt that describes other bytes.
    TRY(remove_saved_update_files(folder));
    TRY(reject_symlinked_path(package_path(folder)));
    TRY(write_file_atomically(package_path(folder), bytes));
    return write_receipt(folder, {.schema = 1, .release = release, .attempted = false});
  }();
  if (saved) return std::nullopt;
  return std::string(saved.error().message());
}

std::optional<SavedPackage> load_saved_update(const Path& data_directory, const Release& release,
                                              const SignatureCheck& check) {
  const auto folder = saved_update_folder(data_directory);
  if (!has_update_receipt(folder)) return std::nullopt;
  const auto loaded = [&]() -> Result<std::optional<SavedPackage>> {
    const auto receipt = TRY(read_update_receipt(folder));
    // A receipt for another release is no error: the pair is removed without a report. Only a
    // failure to read, remove or verify reaches the report below.
    if (!receipt_matches(receipt, release)) {
      TRY(remove_saved_update_files(folder));
      return std::nullopt;
    }
    return TRY(load_matching_package(folder, receipt, check));
  }();
  if (loaded) return *loaded;
  report("Discarding invalid saved launcher update: {}", loaded.error().message());
  remove_saved_update_files(folder).ignore();
  return std::nullopt;
}

void discard_saved_update(const Path& data_directory) {
  if (const auto removed = remove_saved_update_files(saved_update_folder(data_directory)); !removed) {
    report("Couldn't remove saved launcher update: {}", removed.error().message());
  }
}

void remove_abandoned_update_temporaries(const Path& data_directory) {
  // Only the launcher writes here, and the data directory's lock keeps any other out.
  const auto folder = saved_update_folder(data_directory);
  if (const auto removed = remove_abandoned_temporaries(folder, Temporaries::own_and_earlier); !removed) {
    report("Could not remove what an interrupted save of a launcher update left: {}", removed.error());
  }
}

// The release on offer is not known yet, so only channel, program and version are compared. The
// version is tested for equality and not for order: 0.1.0 is due while 0.1.5 runs.
bool is_saved_update_waiting(const Path& data_directory, Channel channel, const Path& executable,
                             std::string_view running_version) {
  const auto folder = saved_update_folder(data_directory);
  const auto receipt = read_update_receipt(folder);
  if (!receipt || receipt->schema != 1 || receipt->attempted) return false;
  const auto& release = receipt->release;
  if (release.channel != channel || release.executable.compare(executable) != 0 || release.version == running_version) {
    return false;
  }
  const auto package = package_path(folder);
  const auto info = os::info_refusing_links(package);
  // A missing package, or a link or folder in its place, means that nothing is waiting.
  return info && info->is_file();
}

}  // namespace velmor::updates
