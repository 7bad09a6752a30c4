/*
 * Sets labelled work and the update restart against each other under one lock: a held label
 * refuses the restart, and a begun restart refuses new labels. A cancellation clears the flag but
 * leaves the generation raised, so long work that compares generations still notices the attempt.
 */
#include "shell/activity_gate.h"

#include <algorithm>

namespace velmor {
namespace {

Failure fail_restarting() { return fail("The launcher is restarting to update."); }

}  // namespace

Result<ActivityGuard> ActivityRegistry::begin_activity(std::string_view label) {
  const auto state = state_.lock();
  if (state->restarting) return fail_restarting();
  state->labels.push_back(label);
  return ActivityGuard([this, label] { end_activity(label); });
}

void ActivityRegistry::end_activity(std::string_view label) {
  const auto state = state_.lock();
  // Equal labels are interchangeable: with two the same, either guard removes the first, and one
  // entry stays for the other.
  state->labels.erase(std::ranges::find(state->labels, label));
}

Result<> ActivityRegistry::begin_update_restart() {
  const auto state = state_.lock();
  if (state->restarting) return fail("The launcher is already restarting to update.");
  if (!state->labels.empty()) return fail("The launcher is {}. Try again when it finishes.", state->labels.front());
  state->restarting = true;
  ++state->generation;
  return {};
}

void ActivityRegistry::cancel_update_restart() { state_.lock()->restarting = false; }

Result<std::uint64_t> ActivityRegistry::ensure_not_restarting() const {
  const auto state = state_.lock();
  if (state->restarting) return fail_restarting();
  return state->generation;
}

}  // namespace velmor
