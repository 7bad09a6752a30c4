/*
 * Writes a response body to its file block by block under a size limit, with progress and
 * cancellation both going through Transfer::report, which marks the transfer interrupted whenever
 * it fails.
 */
#include "content/store/transfer.h"

namespace velmor {
namespace {

constexpr auto report_interval = 150ms;

}  // namespace

Result<> Transfer::report(std::uint64_t received) {
  auto answer = watcher_.progress(received);
  if (answer && watcher_.stop.stop_requested()) answer = fail("Download cancelled");
  if (!answer) interrupted_ = true;
  return answer;
}

void IncomingBody::expect_exactly(std::uint64_t size) {
  size_ = size;
  rule_ = SizeRule::exact;
}

Result<> IncomingBody::receive(std::string_view block) {
  // Subtracting avoids a sum that could overflow. With a limit of 100 and 90 written, a block of
  // 20 is refused unwritten and reported as 101 read.
  if (block.size() > size_ - file_.size()) return size_mismatch(size_ + 1);
  TRY(file_.write(block));

  if (since_report_.elapsed() < report_interval) return {};
  since_report_.restart();
  return transfer_.report(file_.size());
}

Result<> IncomingBody::finish(Result<> request) {
  // After a stop, the cancellation replaces the request's own error.
  if (!request && transfer_.stop().stop_requested()) return transfer_.report(file_.size());
  TRY(std::move(request));
  if (rule_ == SizeRule::exact && file_.size() != size_) return size_mismatch(file_.size());
  return transfer_.report(file_.size());
}

Failure IncomingBody::size_mismatch(std::uint64_t read) const {
  return fail("Content size mismatch (expected {} bytes, read {})", size_, read);
}

}  // namespace velmor
