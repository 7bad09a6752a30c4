#include "install/file_workers.h"

#include "base/guarded.h"
#include "base/workers.h"

namespace velmor {
namespace {

constexpr Workers workers{8};
constexpr std::size_t files_per_report = 25;

}  // namespace

Result<> run_file_workers(const NetClient& client, const FileBatch& batch,
                          const std::function<Result<>(const NetClient&, std::size_t index)>& install) {
  const auto report_count = [&](std::size_t done) { client.progress({batch.label(done), done, batch.count, "files"}); };
  report_count(0);

  auto worker_client = client;
  worker_client.progress = [](const ProgressReport&) {};
  Guarded<std::size_t> finished;
  return fan_out(workers, batch.count, [&](std::size_t index) -> Result<> {
    TRY(install(worker_client, index));
    // Reported under the lock, so that the count never runs backwards.
    const auto done = finished.lock();
    ++*done;
    if (*done % files_per_report == 0 || *done == batch.count) report_count(*done);
    return {};
  });
}

}  // namespace velmor
