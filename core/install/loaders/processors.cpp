/*
 * Runs the Java steps of an install profile in order and checks what they leave behind.
 * run_processors first builds one table of variables, for which entries of the installer are
 * unpacked into a scratch folder. Each client step then has its arguments and its expected digests
 * resolved against that table. The scratch folder has to live until the last step is done, since
 * variables may hold paths into it. list_processor_files reads the same "data" but runs nothing.
 */
#include "install/loaders/processors.h"

#include <algorithm>

#include "files/atomic_write.h"
#include "files/fingerprint.h"
#include "files/managed_path.h"
#include "install/libraries.h"

namespace velmor {
namespace {

using json::as_text;
using json::at;
using Variables = std::map<std::string, std::string, std::less<>>;

constexpr std::uint64_t max_manifest_bytes = 16 << 20;

// The size check keeps a lone quote from serving as both opener and closer. "''" gives an empty
// text, which is not the same as no match.
std::optional<std::string_view> enclosed(std::string_view text, char opener, char closer) {
  if (text.size() < 2 || text.front() != opener || text.back() != closer) return std::nullopt;
  return text.substr(1, text.size() - 2);
}

std::string_view client_value(const json::Value& datum) { return as_text(at(datum, "client")).value_or(""); }

/// A value is a "[library]", a "'literal'", or an "/entry" of the installer, which is unpacked into `scratch`.
Result<std::string> resolve_datum(const LoaderSetting& setting, const Installer& installer, const Path& scratch,
                                  std::string_view value) {
  if (const auto name = enclosed(value, '[', ']')) return TRY(library_file(setting.cache, *name)).native();
  // A value that is neither quoted nor an entry passes through unchanged, even an empty one.
  if (!value.starts_with('/')) return std::string(enclosed(value, '\'', '\'').value_or(value));
  // The slash is dropped to get a path relative to `scratch`, while extract is still given the
  // value with its slash.
  const auto path = TRY(resolve_managed_path(scratch, value.substr(1)));
  TRY(installer.extract(value, path));
  return path.native();
}

Result<Variables> collect_variables(const LoaderSetting& setting, const Installer& installer, const Path& scratch) {
  Variables variables{
      {"SIDE", "client"},
      {"MINECRAFT_JAR", setting.client_jar},
      {"MINECRAFT_VERSION", setting.game_version},
      {"ROOT", setting.cache},
      {"INSTALLER", installer.path()},
      {"LIBRARY_DIR", library_folder(setting.cache)},
  };
  for (const auto& [name, datum] : json::members(at(installer.profile(), "data"))) {
    auto value = TRY(resolve_datum(setting, installer, scratch, client_value(datum)));
    // emplace leaves an existing key alone, so a datum named "SIDE" or "ROOT" does not replace the
    // value set above.
    variables.emplace(name, std::move(value));
  }
  return variables;
}

/// An argument is a "[library]", a "'literal'", or text with any number of "{VARIABLE}".
Result<std::string> resolve_argument(const Path& cache, const Variables& variables, std::string_view text) {
  if (const auto name = enclosed(text, '[', ']')) return TRY(library_file(cache, *name)).native();
  if (const auto literal = enclosed(text, '\'', '\'')) return std::string(*literal);

  std::string resolved;
  // `text` shrinks from the left as it is resolved: of "{ROOT}/a", the first round appends the
  // value of ROOT and leaves "/a" for the last append. Braces inside a value are not expanded
  // again, because just the remaining `text` is searched.
  for (auto start = text.find('{'); start != text.npos; start = text.find('{')) {
    const auto end = text.find('}', start);
    // A brace that is never closed ends up as an unknown variable and fails in the same way.
    const auto variable = end == text.npos ? variables.end() : variables.find(text.substr(start + 1, end - start - 1));
    if (variable == variables.end()) return fail("Unknown installer variable in {}", text);
    resolved.append(text.substr(0, start)).append(variable->second);
    text.remove_prefix(end + 1);
  }
  return resolved.append(text);
}

Result<std::string> main_class_of(const Path& jar) {
  const auto archive = TRY(ZipArchive::open(jar));
  if (const auto entry = archive.find("META-INF/MANIFEST.MF")) {
    const auto wrapped = TRY(archive.read(*entry, max_manifest_bytes));
    // A long line goes on in the next, after a space.
    const auto manifest = replace_all(replace_all(wrapped, "\r\n", "\n"), "\n ", "");
    constexpr std::string_view key = "Main-Class:";
    // Folded lines have been joined by now, so a long class name is found whole. If the split came
    // first, it would be cut at the fold.
    for (const auto line : split(manifest, '\n')) {
      if (line.starts_with(key)) return std::string(trim(line.substr(key.size())));
    }
  }
  return fail("{} has no main class", jar.filename());
}

Result<std::vector<std::string>> command_line(const Path& cache, const Variables& variables,
                                              const json::Value& processor) {
  auto names = json::elements(at(processor, "classpath"));
  // The step's own jar goes to the front of the class path. main_class_of below depends on this
  // order, as it reads jars.front().
  names.insert(names.begin(), at(processor, "jar"));
  std::vector<Path> jars;
  for (const auto& name : names) {
    auto jar = TRY(library_file(cache, as_text(name).value_or("")));
    jars.push_back(std::move(jar));
  }
  const auto class_path = TRY(join_class_path(jars));
  const auto main_class = TRY(main_class_of(jars.front()));

  // Java takes what follows the main class as the program's own arguments, so the step's must be
  // added after it.
  std::vector<std::string> arguments{"-cp", class_path, main_class};
  for (const auto& argument : json::elements(at(processor, "args"))) {
    auto resolved = TRY(resolve_argument(cache, variables, as_text(argument).value_or("")));
    arguments.push_back(std::move(resolved));
  }
  return arguments;
}

Result<> check_outputs(const Path& cache, const Variables& variables, const json::Value& processor) {
  for (const auto& [file, digest] : json::members(at(processor, "outputs"))) {
    // The file and its digest are both spelt like arguments, so a profile can write "{PATCHED}"
    // and "{PATCHED_SHA}" here and have both looked up.
    const Path path = TRY(resolve_argument(cache, variables, file));
    const auto expected = TRY(resolve_argument(cache, variables, as_text(digest).value_or("")));
    // A file that can't be hashed counts as "", which differs from any digest that isn't empty. A
    // step that ran without an error but made no file is thus caught here.
    if (!equals_ignoring_ascii_case(hash_file(path, Algorithm::sha1).value_or(""), expected)) {
      return fail("Mod loader installer produced a damaged {}", path.filename());
    }
  }
  return {};
}

bool is_for_client(const json::Value& processor) {
  const auto& sides = at(processor, "sides");
  // A step without a list of sides is for every side, while an empty list leaves the client out.
  return !sides.is_array() || std::ranges::count(sides.get_array(), "client", as_text) > 0;
}

}  // namespace

Result<std::vector<Path>> list_processor_files(const LoaderSetting& setting, const Installer& installer) {
  std::vector<Path> files;
  for (const auto& datum : json::members(at(installer.profile(), "data"))) {
    // Literals and entries of the installer are passed over, since just a bracketed value names a
    // library.
    const auto name = enclosed(client_value(datum.value()), '[', ']');
    if (!name) continue;
    auto path = TRY(library_file(setting.cache, *name));
    files.push_back(std::move(path));
  }
  return files;
}

Result<> run_processors(const LoaderSetting& setting, const Installer& installer) {
  const auto scratch = TRY(TemporaryDirectory::inside(installer.path().parent_path()));
  const auto variables = TRY(collect_variables(setting, installer, scratch.path()));
  for (const auto& processor : json::elements(at(installer.profile(), "processors"))) {
    if (!is_for_client(processor)) continue;
    auto arguments = TRY(command_line(setting.cache, variables, processor));
    // A later step may read what an earlier one made, so they run one at a time in the profile's
    // order. Checking the outputs straight away stops the run before a damaged file is used by the
    // next step.
    TRY(installer.run_java(setting, std::move(arguments)));
    TRY(check_outputs(setting.cache, variables, processor));
  }
  return {};
}

}  // namespace velmor
