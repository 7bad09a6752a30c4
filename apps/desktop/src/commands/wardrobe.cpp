/*
 * Registers the commands that look up players and skins, fetch a skin's picture, change an
 * account's wardrobe and export a skin to disk. Lookups go through the launcher's HTTP client,
 * while wardrobe changes go through the locked account store.
 */
#include "accounts/account_store.h"
#include "accounts/players.h"
#include "commands/families.h"
#include "commands/frame.h"
#include "files/atomic_write.h"
#include "launcher/launcher.h"

namespace velmor {
namespace {

Result<SkinView> lookup_skin(Launcher& launcher, const std::string& username) {
  return lookup_skin_by_name(launcher.net.http, username);
}

Result<std::optional<Player>> lookup_player(Launcher& launcher, const std::string& username) {
  return lookup_player_by_name(launcher.net.http, username);
}

Result<std::optional<SkinView>> player_skin(Launcher& launcher, Uuid id) {
  return fetch_session_profile(launcher.net.http, id);
}

Result<json::Bytes> skin_png(Launcher& launcher, const SkinView& skin) {
  auto png = TRY(fetch_skin_texture(launcher.net.http, skin));
  return json::Bytes{std::move(png)};
}

// The lock is a temporary that lives until the full expression ends, so the store stays locked for
// the whole change.
Result<AccountState> change_wardrobe(Launcher& launcher, const std::string& uuid, const WardrobeChange& change) {
  return launcher.accounts->lock()->apply_wardrobe_change(uuid, change);
}

Result<> export_skin_png(Call& call, const std::string& name, SkinModel model, const json::Bytes& png) {
  // Checked before the dialog opens, so a bad picture fails without first asking for a place to
  // save it.
  TRY(validate_skin_png(png.bytes, model));
  // Blocks until the dialog closes. The GTK host shows it from the main thread, so this command
  // must not run there, or it would wait for itself.
  const auto chosen = call.app.host.choose_files({
      .parent = call.window(),
      .purpose = host::FileDialog::Purpose::save_file,
      .suggested_name = suggest_skin_file_name(name),
      .filters = {{"Minecraft skin", {"png"}}},
  });
  // An empty choice means the dialog was cancelled, which counts as success and writes nothing.
  return chosen.empty() ? Result<>() : write_file_atomically(chosen.front(), png.bytes);
}

}  // namespace

void add_wardrobe_commands(Commands& commands) {
  commands.add({.name = "lookup_skin"}, keys("username"), lookup_skin);
  commands.add({.name = "lookup_player"}, keys("username"), lookup_player);
  commands.add({.name = "player_skin"}, keys("id"), player_skin);
  commands.add({.name = "skin_png"}, keys("skin"), skin_png);
  commands.add(
      {.name = "change_wardrobe", .activity = "saving your wardrobe changes"}, keys("uuid", "change"), change_wardrobe);
  commands.add(
      {.name = "export_skin_png", .activity = "exporting a skin"}, keys("name", "model", "png"), export_skin_png);
}

}  // namespace velmor
