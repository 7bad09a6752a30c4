// A downloaded update kept for the next start: the package bytes, and a receipt that says which release they are.
// The package is written before its receipt and removed after it, so a receipt on disk always describes a whole
// package; the receipt is marked before an install begins, so that a start-up never tries the same one twice.
#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "base/result.h"
#include "instances/settings.h"

namespace velmor::updates {

struct Release {
  std::string version;
  /// As the manifest gave it.
  std::string signature;
  std::string url;
  std::string target;
  Channel channel = Channel::preview;
  /// The profile that a development release was found for.
  std::optional<std::string> account;
  Path executable;
};

struct Receipt {
  std::uint32_t schema = 1;
  Release release;
  bool attempted = false;
};

/// The folder of the saved update under the data directory.
Path saved_update_folder(const Path& data_directory);

Result<Receipt> read_update_receipt(const Path& folder);
bool has_update_receipt(const Path& folder);
Result<> mark_receipt_attempted(const Path& folder);
/// Receipt first, then package. Missing files are fine.
Result<> remove_saved_update_files(const Path& folder);

/// Whether a receipt describes `release`, field by field.
bool receipt_matches(const Receipt& receipt, const Release& release);

/// Gives the sentence of a failure; the bytes stay with the caller either way.
std::optional<std::string> save_update_for_next_startup(const Path& data_directory, const Release& release,
                                                        std::string_view bytes);

struct SavedPackage {
  std::string bytes;
  bool not_yet_attempted = false;
};

struct SignatureCheck {
  std::string_view public_key;
  bool require_signed_version = false;
};

/// The saved package of `release`, if it is there and verifies. Anything else that is saved is removed.
std::optional<SavedPackage> load_saved_update(const Path& data_directory, const Release& release,
                                              const SignatureCheck& check);

/// Never fails; a file that stays is reported.
void discard_saved_update(const Path& data_directory);

/// At start, the temporaries of a save that a kill cut short. Never fails; what stays is reported.
void remove_abandoned_update_temporaries(const Path& data_directory);

/// Whether a start-up should install the saved update before it opens a window.
bool is_saved_update_waiting(const Path& data_directory, Channel channel, const Path& executable,
                             std::string_view running_version);

}  // namespace velmor::updates
