/*
 * Makes a list of renames in order, between the callbacks that open and close their record. When a
 * rename or the closing callback fails, the moves already made go to a helper that reverses them
 * and words the failure by whether every file got back.
 */
#include "content/removal/moves.h"

#include "base/text.h"
#include "os/file.h"

namespace velmor {
namespace {

constexpr std::string_view restored_context = "Could not update content; moved files were restored";

Failure move_back(std::span<const ContentMove> made, const CoreError& reason, const MoveRecord& record) {
  std::vector<std::string> stranded;
  // Last move first, so that a name which a later move took from an earlier one is free again in
  // time. A file that sticks does not stop the rest.
  for (auto move = made.rbegin(); move != made.rend(); ++move) {
    const auto restored = os::rename_without_replacing(move->to, move->from);
    if (!restored) stranded.push_back(restored.error().wrapped_in(move->from.native()).text());
  }
  if (stranded.empty()) {
    if (record.abandon) record.abandon();
    return fail(reason.wrapped_in(restored_context));
  }
  return fail("Content update failed: {}. Could not restore: {}", reason.message(), join(stranded, ", "));
}

}  // namespace

Result<> commit_content_moves(const std::vector<ContentMove>& moves, const MoveRecord& record) {
  // Nothing has moved yet, so the failure is the record's alone.
  if (record.begin) TRY(record.begin());
  for (std::size_t made = 0; made < moves.size(); ++made) {
    const auto& move = moves[made];
    auto moved = move.returns
                     ? os::rename_without_replacing(move.from, move.to).context("Could not put back {}", move.to)
                     : os::rename_without_replacing(move.from, move.to).context("Could not set aside {}", move.from);
    // The failed move is left out: when the third fails, made is 2 and the first two are reversed.
    if (!moved) return move_back(std::span(moves).first(made), moved.error(), record);
  }
  if (record.complete) {
    if (const auto completed = record.complete(); !completed) return move_back(moves, completed.error(), record);
  }
  return {};
}

}  // namespace velmor
