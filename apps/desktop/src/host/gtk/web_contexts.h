// WebKit's contexts: one that the program's own pages share, and a fresh one for each page from outside.
#pragma once

#include <webkit2/webkit2.h>

#include <future>

#include "host/gtk/glib.h"
#include "host/host.h"

namespace velmor::gtk {

class WebContexts {
 public:
  WebContexts();

  void set_up_pages(Path storage, std::vector<host::Scheme> schemes);

  /// Keeps its data on disk and knows the program's schemes. It lives, with its helper process, while it is used.
  Ref<WebKitWebContext> for_pages();
  /// Keeps nothing, and shares nothing.
  Ref<WebKitWebContext> for_foreign_page() const;

 private:
  Ref<WebKitWebContext> create(WebKitWebsiteDataManager* data) const;

  std::shared_future<bool> sandbox_works_;
  Path storage_;
  std::vector<host::Scheme> schemes_;
  GWeakRef pages_{};
};

}  // namespace velmor::gtk
