#include "content/removal/moves.h"

#include "base/text.h"
#include "os/file.h"

namespace velmor {
namespace {

Failure move_back(std::span<const ContentMove> made, const CoreError& reason) {
  std::vector<std::string> stranded;
  for (auto move = made.rbegin(); move != made.rend(); ++move) {
    const auto restored = os::rename_without_replacing(move->to, move->from);
    if (!restored) stranded.push_back(fmt::format("{}: {}", move->from, restored.error()));
  }
  if (stranded.empty()) return fail(reason.wrapped_in("Could not update content; moved files were restored"));
  return fail("Content update failed: {}. Could not restore: {}", reason.message(), join(stranded, ", "));
}

}  // namespace

Result<> commit_content_moves(const std::vector<ContentMove>& moves, const std::function<Result<>()>& write_record) {
  for (std::size_t made = 0; made < moves.size(); ++made) {
    const auto moved = os::rename_without_replacing(moves[made].from, moves[made].to);
    if (!moved) return move_back(std::span(moves).first(made), moved.error());
  }
  if (const auto written = write_record(); !written) return move_back(moves, written.error());
  return {};
}

}  // namespace velmor
