// GLib's references and callbacks in C++ terms.
#pragma once

#include <glib-object.h>

#include <functional>
#include <memory>

namespace velmor::gtk {

struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};

/// Owns one reference to a GObject.
template <class Object>
using Ref = std::unique_ptr<Object, Unref>;

template <class Object>
Ref<Object> retain(Object* object) {
  return Ref<Object>(static_cast<Object*>(g_object_ref_sink(object)));
}

template <class Return, class... Parameters>
void connect_function(void* object, const char* signal, std::function<Return(Parameters...)> handler) {
  using Handler = decltype(handler);
  const auto call = +[](void*, Parameters... arguments, Handler* handler) { return (*handler)(arguments...); };
  const auto release = +[](void* handler, GClosure*) { delete static_cast<Handler*>(handler); };
  g_signal_connect_data(object, signal, G_CALLBACK(call), new Handler(std::move(handler)), release, G_CONNECT_DEFAULT);
}

/// `handler` takes exactly the signal's parameters after the sender, and returns exactly its type.
template <class Handler>
void connect(void* object, const char* signal, Handler handler) {
  connect_function(object, signal, std::function(std::move(handler)));
}

/// Runs `work` on the main thread, after all work posted before it. From any thread.
inline void post(std::move_only_function<void()> work) {
  using Work = decltype(work);
  const auto call = [](void* work) {
    (*static_cast<Work*>(work))();
    return G_SOURCE_REMOVE;
  };
  const auto release = [](void* work) { delete static_cast<Work*>(work); };
  g_idle_add_full(G_PRIORITY_DEFAULT, call, new Work(std::move(work)), release);
}

}  // namespace velmor::gtk
