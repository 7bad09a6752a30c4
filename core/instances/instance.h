// An instance: one playable set-up of the game. The library stores it, and the page edits it, in the same JSON form.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/json.h"

namespace velmor {

struct Loader {
  enum Kind { Vanilla, Fabric, Forge, NeoForge };

  Kind kind = Vanilla;
  /// Empty for `Vanilla`.
  std::string version;

  bool is_modded() const { return kind != Vanilla; }
  /// As the catalogues spell it: "fabric".
  std::string_view name() const;

  bool operator==(const Loader&) const = default;
};

struct JavaConfig {
  enum Mode { Auto, Explicit };

  Mode mode = Auto;
  /// Empty for `Auto`.
  Path path;
};

enum class MemoryMode { automatic, custom };

struct WindowConfig {
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  bool fullscreen = false;
};

/// The modpack that an instance is linked to.
struct PackOrigin {
  std::optional<std::string> project_id;
  std::optional<std::string> release_id;
  std::string name;
  std::optional<std::string> provider;
  std::optional<std::string> version;

  bool operator==(const PackOrigin&) const = default;
};

/// By Java major version.
using JavaOverrides = std::map<std::uint32_t, Path>;

struct Instance {
  std::optional<PackOrigin> pack;
  Uuid id;
  std::string name;
  std::optional<std::string> icon_url;
  std::string game_version;
  Loader loader;
  Path directory;
  JavaConfig java;
  /// A stored record without this key keeps the heap sizes that it carries.
  MemoryMode memory_mode = MemoryMode::custom;
  std::uint32_t memory_min_mb = 512;
  std::uint32_t memory_max_mb = 2048;
  std::optional<std::uint32_t> recommended_memory_mb;
  std::vector<std::string> preset_jvm_args;
  std::vector<std::string> user_jvm_args;
  std::optional<WindowConfig> window;
  JavaOverrides java_overrides;
};

Instance new_instance(std::string name, Path directory);

template <>
inline constexpr auto json::words<Loader::Kind> = std::array{"vanilla", "fabric", "forge", "neoforge"};
template <>
inline constexpr auto json::words<MemoryMode> = std::array{"auto", "custom"};

VELMOR_JSON_CODEC(Loader);
VELMOR_JSON_CODEC(JavaConfig);
VELMOR_JSON_CODEC(WindowConfig);
VELMOR_JSON_CODEC(PackOrigin);
VELMOR_JSON_CODEC(Instance);

}  // namespace velmor
