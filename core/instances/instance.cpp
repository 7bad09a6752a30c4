/*
 * Maps instances and their parts to and from JSON, and makes new instances. Plain records are
 * described by tables of fields. `Loader` and `JavaConfig` are unions instead, in which a tag,
 * "kind" or "mode", tells which other fields belong to the object. Their codecs use one table for
 * both directions, so what is written can be read back.
 */
#include "instances/instance.h"

namespace velmor {

using json::field;

template <>
constexpr auto json::fields<WindowConfig> = json::record("WindowConfig",  //
                                                         field<&WindowConfig::width>("width").defaulted(),
                                                         field<&WindowConfig::height>("height").defaulted(),
                                                         field<&WindowConfig::fullscreen>("fullscreen").defaulted());
VELMOR_JSON_RECORD(WindowConfig);

template <>
constexpr auto json::fields<PackOrigin> = json::record("PackOrigin",  //
                                                       field<&PackOrigin::project_id>("project_id"),
                                                       field<&PackOrigin::release_id>("release_id"),
                                                       field<&PackOrigin::name>("name"),
                                                       field<&PackOrigin::provider>("provider"),
                                                       field<&PackOrigin::version>("version"));
VELMOR_JSON_RECORD(PackOrigin);

// The fields marked as defaulted may be missing from the JSON, and "pack" is not written when
// there is none. The names are the stored format: renaming one cuts off the values already saved
// under it.
template <>
constexpr auto json::fields<Instance> = json::record(
    "Instance",  //
    field<&Instance::pack>("pack").omitted_when_absent(), field<&Instance::id>("id"), field<&Instance::name>("name"),
    field<&Instance::icon_url>("icon_url").defaulted(), field<&Instance::game_version>("game_version"),
    field<&Instance::loader>("loader"), field<&Instance::directory>("directory"), field<&Instance::java>("java"),
    field<&Instance::memory_mode>("memory_mode").defaulted(), field<&Instance::memory_min_mb>("memory_min_mb"),
    field<&Instance::memory_max_mb>("memory_max_mb"),
    field<&Instance::recommended_memory_mb>("recommended_memory_mb").defaulted(),
    field<&Instance::preset_jvm_args>("preset_jvm_args"), field<&Instance::user_jvm_args>("user_jvm_args"),
    field<&Instance::window>("window").defaulted(), field<&Instance::java_overrides>("java_overrides").defaulted());
VELMOR_JSON_RECORD(Instance);

namespace {

constexpr json::Field loader_version[] = {field<&Loader::version>("version")};
// The order must be that of `Loader::Kind`, because the position found in this table is cast to
// it. Vanilla has no version field.
constexpr json::Union::Variant loader_variants[] = {
    {json::word_of(Loader::Vanilla), {"Vanilla"}},
    {json::word_of(Loader::Fabric), {"Fabric", loader_version}},
    {json::word_of(Loader::Forge), {"Forge", loader_version}},
    {json::word_of(Loader::NeoForge), {"NeoForge", loader_version}},
};
constexpr json::Union loader_union{"Loader", "kind", loader_variants};

constexpr json::Field java_path[] = {field<&JavaConfig::path>("path")};
// Here too the position becomes the enum value: "auto" is 0 and "explicit" is 1, and just the
// latter carries a path.
constexpr json::Union::Variant java_variants[] = {{"auto", {"Auto"}}, {"explicit", {"Explicit", java_path}}};
constexpr json::Union java_union{"JavaConfig", "mode", java_variants};

}  // namespace

void json::Codec<Loader>::read(Reader& in, Loader& value) {
  // The tag is looked at first, and the whole value is replaced before its fields are read. A
  // version held from before therefore does not survive a change to Vanilla.
  value = {static_cast<Loader::Kind>(peek_variant(in, loader_union))};
  read_variant(in, loader_union, value.kind, &value);
}

void json::Codec<Loader>::write(Writer& out, const Loader& value) {
  write_variant(out, loader_union, value.kind, &value);
}

void json::Codec<JavaConfig>::read(Reader& in, JavaConfig& value) {
  value = {static_cast<JavaConfig::Mode>(peek_variant(in, java_union))};
  read_variant(in, java_union, value.mode, &value);
}

void json::Codec<JavaConfig>::write(Writer& out, const JavaConfig& value) {
  write_variant(out, java_union, value.mode, &value);
}

// The same word as the JSON tag, so changing it for display would change the stored format as
// well.
std::string_view Loader::name() const { return json::word_of(kind); }

Instance new_instance(std::string name, Path directory) {
  // Members not named here keep their default initializers. The random ID keeps instances apart
  // even when they share a name.
  return {
      .id = Uuid::random(),
      .name = std::move(name),
      .game_version = "1.8.9",
      .directory = std::move(directory),
      .memory_mode = MemoryMode::automatic,
  };
}

}  // namespace velmor
