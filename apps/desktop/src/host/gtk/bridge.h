// The line between one window's page and the program.
//
// A script message handler can be called from any frame, a foreign one too. So ours lives in a private script world,
// where only a relay that runs in the top frame of the program's own page can reach it.
#pragma once

#include <webkit2/webkit2.h>

#include <map>

#include "host/gtk/glib.h"
#include "host/host.h"

namespace velmor::gtk {

class Bridge {
 public:
  /// `origin` is the beginning that all addresses of the page share. It must outlive the view's last signal.
  Bridge(WebKitWebView* view, std::string label, std::string_view origin,
         std::function<void(host::Message)> on_message);

  void listen(std::string_view event, bool listening);
  void emit(const std::string& event, const std::string& message) const;
  /// Drops whatever is still on its way to the page.
  void disconnect() { document_.reset(); }

 private:
  /// What ends when the page is reloaded.
  struct Document {
    WebKitWebView* view;
    std::map<std::string, std::size_t, std::less<>> listeners;
  };

  void receive(WebKitJavascriptResult* result) const;

  std::string label_;
  std::function<void(host::Message)> on_message_;
  std::shared_ptr<Document> document_;
};

}  // namespace velmor::gtk
