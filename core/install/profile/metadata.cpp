/*
 * Interprets version profiles: which entries apply to a platform, what their placeholders stand
 * for, where a library lies and how a loader's profile changes the game's.
 * expand_version_arguments ties several of these together, as it tests an element's rules,
 * collects its texts and then fills in each one. merge_loader_profile works on the unexpanded
 * JSON, so rules and placeholders from a loader go through the same path afterwards. Nothing is
 * kept between calls.
 */
#include "install/profile/metadata.h"

#include <re2/re2.h>

#include "instances/validation.h"

namespace velmor {
namespace {

using json::as_text;
using json::at;

/// A pattern that is no text puts no condition.
Result<bool> matches_pattern(const json::Value& pattern, const std::string& text) {
  const auto source = as_text(pattern);
  if (!source) return true;
  const RE2 expression(std::string(*source), RE2::Quiet);
  if (!expression.ok()) return fail("{}", expression.error());
  // The pattern may match anywhere in the text, so one that is meant for the beginning needs its
  // own "^".
  return RE2::PartialMatch(text, expression);
}

Result<bool> rule_matches(const json::Value& rule, const Platform& platform, const Features& features) {
  const auto& os = at(rule, "os");
  // A rule without a name falls back to the platform's own and so matches on every system.
  bool matched = as_text(at(os, "name")).value_or(platform.os) == platform.os;
  // &= evaluates its right side even when `matched` is already false, so a broken pattern is a
  // failure on every platform.
  matched &= TRY(matches_pattern(at(os, "arch"), platform.arch));
  matched &= TRY(matches_pattern(at(os, "version"), platform.version));
  for (const auto& feature : json::members(at(rule, "features"))) {
    // A feature that the rule sets to false matches when it is off, that is, when it is not in the
    // set.
    matched &= json::as_boolean(feature.value()) == features.contains(std::string_view(feature.key()));
  }
  return matched;
}

/// The texts that one element of an argument list stands for.
Result<std::vector<std::string_view>> templates_of(const json::Value& argument) {
  const auto& value = argument.is_string() ? argument : at(argument, "value");
  if (const auto text = as_text(value)) return std::vector{*text};
  if (!value.is_array()) return fail("Invalid argument value");

  // These are views into the argument's JSON, which has to outlive them.
  std::vector<std::string_view> texts;
  for (const auto& element : value.get_array()) {
    if (!element.is_string()) return fail("Invalid argument");
    texts.push_back(*as_text(element));
  }
  return texts;
}

Result<json::Array> merge_libraries(const json::Value& base, const json::Value& loader) {
  if (!loader.is_array()) return fail("Invalid libraries");
  json::Array merged;
  std::set<std::string> replaced;
  // Walking from the end lets the later of two namesakes win: a:x:1, b:y:1, a:x:2 becomes a:x:2,
  // b:y:1. The order of the result is that of the walk.
  for (auto library = loader.get_array().rbegin(); library != loader.get_array().rend(); ++library) {
    if (replaced.insert(library_key(*library)).second) merged.push_back(*library);
  }
  for (const auto& library : json::elements(base)) {
    // Just the loader's keys are looked up, so namesakes within the base all stay.
    if (!replaced.contains(library_key(library))) merged.push_back(library);
  }
  return merged;
}

Result<json::Object> merge_arguments(const json::Value& base, const json::Value& loader) {
  if (!base.is_object() && !base.is_null()) return fail("Invalid base profile");
  auto merged = json::members(base);
  // Other keys in the loader's arguments are not carried over, while those of the base remain.
  for (const auto* name : {"jvm", "game"}) {
    auto list = json::elements(at(base, name));
    for (const auto& argument : json::elements(at(loader, name))) list.push_back(argument);
    merged[name] = std::move(list);
  }
  return merged;
}

}  // namespace

Result<std::string> require_text(const json::Value& value, std::string_view complaint) {
  const auto text = as_text(value);
  if (!text) return fail("{}", complaint);
  return std::string(*text);
}

Result<std::string> library_path_from_name(std::string_view name) {
  const auto at_sign = name.find('@');
  const auto extension = at_sign == name.npos ? "jar" : name.substr(at_sign + 1);
  const auto pieces = split(name.substr(0, at_sign), ':');
  if (pieces.size() != 3 && pieces.size() != 4) return fail("Invalid Maven coordinate: {}", name);
  // Each piece becomes part of a file path, so each is checked before they are joined.
  for (const auto piece : pieces) TRY(validate_version_identifier(piece));
  TRY(validate_version_identifier(extension));

  const auto classifier = pieces.size() == 4 ? fmt::format("-{}", pieces[3]) : "";
  // Only the dots of the group become folders: "a.b:c:1.0" gives "a/b/c/1.0/c-1.0.jar", and
  // "a.b:c:1.0:d@zip" gives "a/b/c/1.0/c-1.0-d.zip".
  return fmt::format(
      "{0}/{1}/{2}/{1}-{2}{3}.{4}", replace_all(pieces[0], ".", "/"), pieces[1], pieces[2], classifier, extension);
}

std::string library_key(const json::Value& library) {
  auto pieces = split(as_text(at(library, "name")).value_or(""), ':');
  // Padding to four pieces makes the indexes below valid for short names too. "a:b:1:c" and
  // "a:b:2:c" share the key "a:b:c", while "a:b:1" has "a:b:", so a classifier keeps its library
  // apart.
  pieces.resize(4);
  return fmt::format("{}:{}:{}", pieces[0], pieces[1], pieces[3]);
}

Result<bool> evaluate_rules(const json::Value& entry, const Platform& platform, const Features& features) {
  const auto* rules = json::members(entry).if_contains("rules");
  if (!rules) return true;
  if (!rules->is_array()) return fail("Rules must be an array");

  // Once there are rules, an entry is refused until one allows it, and an empty list refuses it.
  // An "allow" for all followed by a "disallow" for one system leaves the entry out on that system
  // alone.
  bool allowed = false;
  for (const auto& rule : rules->get_array()) {
    if (TRY(rule_matches(rule, platform, features))) allowed = as_text(at(rule, "action")) == "allow";
  }
  return allowed;
}

Result<std::string> substitute_version_placeholders(std::string_view text, const Placeholders& placeholders) {
  std::string filled(text);
  // Positions are taken from `text`, which doesn't change, because replacements shift those in
  // `filled`.
  for (auto start = text.find("${"); start != text.npos;) {
    const auto end = text.find('}', start);
    // An unclosed "${" is left as it stands, and so is an empty "${}".
    if (end == text.npos) break;
    if (const auto name = text.substr(start + 2, end - start - 2); !name.empty()) {
      const auto found = placeholders.find(name);
      if (found == placeholders.end()) return fail("Unsupported launch variable: {}", name);
      filled = replace_all(filled, text.substr(start, end + 1 - start), found->second);
    }
    start = text.find("${", end);
  }
  return filled;
}

Result<std::vector<std::string>> expand_version_arguments(const json::Value& arguments, const Platform& platform,
                                                          const Placeholders& placeholders, const Features& features) {
  std::vector<std::string> expanded;
  for (const auto& argument : json::elements(arguments)) {
    // Rules are tested first, so an argument that doesn't apply may hold an unknown placeholder
    // without causing a failure.
    if (!TRY(evaluate_rules(argument, platform, features))) continue;
    for (const auto text : TRY(templates_of(argument))) {
      auto filled = TRY(substitute_version_placeholders(text, placeholders));
      expanded.push_back(std::move(filled));
    }
  }
  return expanded;
}

Result<VersionProfile> merge_loader_profile(VersionProfile base, const json::Value& loader) {
  if (!base.is_object()) return fail("Invalid base profile");
  if (!loader.is_object()) return fail("Invalid loader profile");

  for (const auto& [key, value] : loader.get_object()) {
    // This key names the profile that is being merged into. Copied over, it would make the
    // finished profile point to a parent again.
    if (key == "inheritsFrom") continue;
    // A key that the base lacks is created here as null, which both merge functions take as an
    // empty start.
    auto& merged = base.get_object()[key];
    if (key == "libraries") {
      merged = TRY(merge_libraries(merged, value));
    } else if (key == "arguments") {
      merged = TRY(merge_arguments(merged, value));
    } else {
      merged = value;
    }
  }
  return base;
}

}  // namespace velmor
