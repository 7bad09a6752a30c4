#include "install/file_workers.h"

#include <algorithm>
#include <atomic>

#include "base/guarded.h"
#include "base/permits.h"
#include "base/workers.h"
#include "net/verification.h"

namespace velmor {
namespace {

/// Files in place are only looked at, which runs on every core; no more than a few of the rest download at once.
const Workers workers = one_per_core();
constexpr std::size_t downloads_at_once = 8;
constexpr std::size_t files_per_report = 25;
/// Each worker takes a run of neighbours at a time, which mostly share their folder, and enough runs are left at the
/// end for the workers to finish together.
constexpr std::size_t runs_per_worker = 8;

}  // namespace

void read_ahead(const NetClient& client, std::vector<Download> files, const std::atomic<bool>& stop) {
  if (!client.verification) return;
  std::ranges::stable_sort(files, std::greater{}, [](const Download& file) { return file.size.value_or(0); });
  fan_out(workers, files.size(), [&](std::size_t index) -> Result<> {
    const auto& file = files[index];
    const auto digest = trim(file.digest);
    if (stop || !algorithm_of(digest)) return {};
    const auto found = info_refusing_links(client, file.path);
    if (!found || !found->is_file() || found->size != file.size.value_or(found->size)) return {};
    client.verification->verify_file_checksum(file.path, *found, digest).ignore();
    return {};
  }).ignore();
}

Result<> run_file_workers(const NetClient& client, const FileBatch& batch,
                          const std::function<Result<>(const NetClient&, std::size_t index)>& install) {
  const auto report_count = [&](std::size_t done) { client.progress({batch.label(done), done, batch.count, "files"}); };
  report_count(0);

  auto worker_client = client;
  worker_client.progress = [](const ProgressReport&) {};
  if (!worker_client.download_permits) worker_client.download_permits = std::make_shared<Permits>(downloads_at_once);
  std::atomic<std::size_t> finished = 0;
  Guarded<std::size_t> reported;
  const auto run_length = std::max<std::size_t>(1, batch.count / (workers.count * runs_per_worker));
  const auto runs = (batch.count + run_length - 1) / run_length;
  return fan_out(workers, runs, [&](std::size_t run) -> Result<> {
    for (auto index = run * run_length; index < std::min(batch.count, (run + 1) * run_length); ++index) {
      TRY(install(worker_client, index));
      const auto done = ++finished;
      if (done % files_per_report != 0 && done != batch.count) continue;
      // A worker that was overtaken on its way here leaves its count out, so that the count never runs backwards.
      if (const auto last = reported.lock(); done > *last) {
        *last = done;
        report_count(done);
      }
    }
    return {};
  });
}

}  // namespace velmor
