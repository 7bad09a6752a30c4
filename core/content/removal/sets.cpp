/*
 * Works out which files go along with a removal by walking a graph built afresh from the listing
 * on each call. Dependents are found along the edges from a file to its users, unused dependencies
 * along the opposite edges. Both walks share one search, and its keys are turned back into real
 * file names, sorted, at the end.
 */
#include "content/removal/sets.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace velmor {
namespace {

/// A file's name without ".disabled": switching a file off changes nothing about who needs it.
using Key = std::string_view;
using Keys = std::unordered_set<Key>;
using Edges = std::unordered_map<Key, std::vector<Key>>;

Key key_of(std::string_view filename) { return without_suffix(filename, disabled_suffix); }

struct Graph {
  std::unordered_map<Key, const ContentEntry*> entries;
  Edges required_by;
  Edges requirements;

  // Keys are views into the listing's strings, so the listing must outlive the graph. Twins share
  // a key, and their edges are merged. A user that is not listed still gets edges, though it has
  // no entry.
  explicit Graph(const std::vector<ContentEntry>& listing) {
    for (const auto& entry : listing) {
      const auto key = key_of(entry.filename);
      // Of a file and its disabled twin, it is the enabled one that the game loads.
      if (!entries.contains(key) || entry.filename == key) entries[key] = &entry;
      for (const auto& user : entry.required_by) {
        required_by[key].push_back(key_of(user));
        requirements[key_of(user)].push_back(key);
      }
    }
  }

  FileNames sorted_names(const Keys& keys) const {
    FileNames names;
    for (const auto key : keys) names.push_back(entries.at(key)->filename);
    std::ranges::sort(names);
    return names;
  }
};

/// What the edges lead to from `starts`, through admitted keys only.
Keys reach(const Edges& edges, const Keys& starts, auto admits) {
  Keys reached;
  std::vector<Key> pending(starts.begin(), starts.end());
  while (!pending.empty()) {
    const auto from = edges.find(pending.back());
    pending.pop_back();
    if (from == edges.end()) continue;
    for (const auto key : from->second) {
      // A key is queued only on its first insertion, so cycles end. The starts are never part of
      // the result.
      if (!starts.contains(key) && admits(key) && reached.insert(key).second) pending.push_back(key);
    }
  }
  return reached;
}

}  // namespace

FileNames find_dependent_mods(const std::vector<ContentEntry>& entries, std::string_view filename) {
  const Graph graph(entries);
  // Without this filter a user that is no longer listed would reach `sorted_names`, where `at`
  // throws.
  const auto is_installed = [&](Key key) { return graph.entries.contains(key); };
  return graph.sorted_names(reach(graph.required_by, {key_of(filename)}, is_installed));
}

FileNames find_unused_dependencies(const std::vector<ContentEntry>& entries, const FileNames& selection) {
  const Graph graph(entries);
  Keys selected;
  for (const auto& name : selection) selected.insert(key_of(name));
  auto unused = reach(graph.requirements, selected, [&](Key key) { return graph.entries.at(key)->dependency; });

  Keys staying;
  for (const auto& [key, entry] : graph.entries) {
    if (!selected.contains(key) && !unused.contains(key)) staying.insert(key);
  }
  // Needs are followed from what stays, not counted per file, so two dependencies that need only
  // each other are still unused. Selected files are not walked through, as their needs go with
  // them.
  const auto still_needed = reach(graph.requirements, staying, [&](Key key) { return !selected.contains(key); });
  for (const auto key : still_needed) unused.erase(key);
  return graph.sorted_names(unused);
}

}  // namespace velmor
