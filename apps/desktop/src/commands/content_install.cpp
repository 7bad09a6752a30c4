/*
 * Binds the commands that plan, install and import content from Modrinth, CurseForge or a file on
 * disk. Where the page may choose the catalogue it sends a curseforge flag, which catalogue_of
 * turns into the value the launcher functions take. The commands that list, plan or tell
 * requirements carry no activity, while installs and imports do, so these cannot start during an
 * update restart.
 */
#include "launcher/content_install.h"

#include "commands/families.h"
#include "commands/frame.h"
#include "packs/staging.h"

namespace velmor {
namespace {

using Projects = std::vector<std::string>;

// True picks CurseForge and false picks Modrinth. The commands read the flag as a plain bool, so a
// call that leaves it out fails instead of falling back to Modrinth.
Catalogue catalogue_of(bool curseforge) { return curseforge ? Catalogue::curseforge : Catalogue::modrinth; }

auto content_versions(Launcher& launcher, Uuid id, ContentKind kind, std::string project, bool curseforge) {
  return list_content_versions(launcher, id, kind, catalogue_of(curseforge), project);
}

// Passes on the same kind, catalogue and version as install_content, so equal arguments describe
// the same request to the preview and to the install.
auto content_install_plan(Launcher& launcher, Uuid id, ContentKind kind, std::string version, bool curseforge) {
  return preview_content_install(launcher, id, {kind, catalogue_of(curseforge), version});
}

auto content_requirements(Launcher& launcher, Uuid id, ContentKind kind, std::string version) {
  return content_install_requirements(launcher, id, kind, version);
}

// The version, id and path may each be left out. They then arrive as empty optionals and are
// passed on as such.
auto curseforge_requirements(Launcher& launcher, std::optional<std::string> version, std::optional<Uuid> id,
                             std::optional<Path> path, OptionalFiles optional) {
  return curseforge_file_requirements(launcher, version, id, path, optional);
}

auto install_content(Launcher& launcher, Uuid id, ContentKind kind, std::string version, bool curseforge,
                     std::optional<Projects> projects) {
  // Leaving projects out means the same as sending an empty list.
  return install_project(launcher, id, {kind, catalogue_of(curseforge), version}, projects.value_or(Projects()));
}

// The catalogue is a template argument and not a key, so each instantiation is a function of its
// own that fits a command taking just an id and a version.
template <Catalogue catalogue>
Result<std::size_t> install_mod(Launcher& launcher, Uuid id, std::string version) {
  return install_project(launcher, id, {ContentKind::mod, catalogue, version});
}

auto import_mod(Launcher& launcher, Uuid id, Path path) {
  return import_content_file(launcher, id, ContentKind::mod, path);
}

auto import_curseforge_download(Launcher& launcher, std::string version, Path path) {
  return import_curseforge_file(launcher, version, path);
}

}  // namespace

void add_content_install_commands(Commands& commands) {
  commands.add({.name = "content_versions"}, keys("id", "kind", "project", "curseforge"), content_versions);
  commands.add({.name = "content_install_plan"}, keys("id", "kind", "version", "curseforge"), content_install_plan);
  commands.add({.name = "content_requirements"}, keys("id", "kind", "version"), content_requirements);
  commands.add({.name = "curseforge_requirements"}, keys("version", "id", "path", "optional"), curseforge_requirements);

  commands.add({.name = "install_content", .activity = "installing content"},
               keys("id", "kind", "version", "curseforge", "projects"),
               install_content);
  commands.add({.name = "install_modrinth_mod", .activity = "installing a mod"},
               keys("id", "version"),
               install_mod<Catalogue::modrinth>);
  commands.add({.name = "install_curseforge_mod", .activity = "installing a mod"},
               keys("id", "version"),
               install_mod<Catalogue::curseforge>);

  commands.add({.name = "import_mod", .activity = "importing a mod"}, keys("id", "path"), import_mod);
  // import_content_file needs no wrapper, as its parameters after the launcher are already the id,
  // kind and path. import_mod calls the same function with the kind fixed.
  commands.add(
      {.name = "import_content", .activity = "importing content"}, keys("id", "kind", "path"), import_content_file);
  commands.add({.name = "import_curseforge_download", .activity = "importing a downloaded file"},
               keys("version", "path"),
               import_curseforge_download);
}

}  // namespace velmor
