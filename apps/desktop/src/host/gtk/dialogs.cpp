/*
 * Builds GTK message boxes and file choosers from the host's descriptions and shows them without
 * waiting. Each connects a response handler that first reports the result through on_closed and
 * then releases the dialog. Calls belong on the main thread, as GTK requires.
 */
#include "host/gtk/dialogs.h"

#include "base/text.h"
#include "host/gtk/glib.h"

namespace velmor::gtk {
namespace {

/// "png" becomes "*.[pP][nN][gG]": GTK's patterns know no other way to ignore case.
std::string pattern_for(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    // Only letters become bracket pairs; other characters stay as they are, so "mp3" gives
    // "*.[mM][pP]3".
    pattern += is_ascii_letter(c) ? fmt::format("[{}{}]", g_ascii_tolower(c), g_ascii_toupper(c)) : std::string(1, c);
  }
  return pattern;
}

void add_filter(GtkFileChooser* chooser, const host::FileFilter& filter) {
  auto* added = gtk_file_filter_new();
  gtk_file_filter_set_name(added, filter.name.c_str());
  for (const auto& extension : filter.extensions) gtk_file_filter_add_pattern(added, pattern_for(extension).c_str());
  // The new filter's reference is floating and the chooser takes it over, so nothing is released
  // here.
  gtk_file_chooser_add_filter(chooser, added);
}

GtkFileChooserNative* create_chooser(GtkWindow* parent, const host::FileDialog& request) {
  const auto create = [&](GtkFileChooserAction action, const char* usual_title) {
    const auto* title = request.title.empty() ? usual_title : request.title.c_str();
    return gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  };
  switch (request.purpose) {
    case host::FileDialog::Purpose::open_file: return create(GTK_FILE_CHOOSER_ACTION_OPEN, "Open File");
    case host::FileDialog::Purpose::open_folder: return create(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Select Folder");
    case host::FileDialog::Purpose::save_file: return create(GTK_FILE_CHOOSER_ACTION_SAVE, "Save File");
  }
  // A new Purpose needs its own case above, since reaching this point is undefined behaviour.
  std::unreachable();
}

std::vector<Path> chosen_paths(GtkFileChooser* chooser) {
  std::vector<Path> paths;
  // The caller owns both the list and its strings, so both are freed once the paths are copied. No
  // selection gives a null list and an empty result.
  auto* names = gtk_file_chooser_get_filenames(chooser);
  for (auto* name = names; name; name = name->next) paths.emplace_back(static_cast<const char*>(name->data));
  g_slist_free_full(names, g_free);
  return paths;
}

}  // namespace

void show_message_dialog(GtkWindow* parent, const host::MessageDialog& message, std::function<void(bool)> on_closed) {
  const auto type = message.kind == host::MessageDialog::Kind::error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_WARNING;
  // Without a parent there is no window to block, so the dialog is then not modal.
  const auto flags = parent ? GTK_DIALOG_MODAL : GtkDialogFlags{};
  // The title goes in as an argument to "%s", so a percent sign in it is not read as a format.
  auto* dialog = gtk_message_dialog_new(parent, flags, type, GTK_BUTTONS_NONE, "%s", message.title.c_str());
  // GTK accepts only valid UTF-8, which a message, such as one that quotes a file name, may not
  // be.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", to_valid_utf8(message.message).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), message.title.c_str());
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), parent != nullptr);
  if (!message.cancel_button.empty()) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), message.cancel_button.c_str(), GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), message.confirm_button.c_str(), GTK_RESPONSE_ACCEPT);

  // Closing the window or pressing Escape also sends a response, so anything but the confirm
  // button reports false.
  connect(dialog, "response", [dialog, on_closed](int response) {
    on_closed(response == GTK_RESPONSE_ACCEPT);
    gtk_widget_destroy(dialog);
  });
  gtk_window_present(GTK_WINDOW(dialog));
}

void show_file_dialog(GtkWindow* parent, const host::FileDialog& request,
                      std::function<void(std::vector<Path>)> on_closed) {
  // A native chooser is no widget and no window owns it: this reference is ours and keeps it alive
  // until the response handler drops it.
  auto* dialog = create_chooser(parent, request);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  for (const auto& filter : request.filters) add_filter(chooser, filter);
  if (request.purpose == host::FileDialog::Purpose::save_file) {
    gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, true);
  } else {
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  }

  connect(dialog, "response", [chooser, on_closed](int response) {
    // The paths are read while the chooser still exists. Cancelling reports an empty list.
    on_closed(response == GTK_RESPONSE_ACCEPT ? chosen_paths(chooser) : std::vector<Path>());
    g_object_unref(chooser);
  });
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), true);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace velmor::gtk
