/*
 * Shows notifications through libnotify and routes their clicks and closings back to the owner.
 * The first Post connects to the service. A shown notification is then held in the open map until
 * the service reports it closed, a newer one takes its id or the notifier is destroyed. Clicks and
 * closings arrive only while GLib's default context is iterated, so the owner has to keep calling
 * Pump or PumpFor.
 */
#include "platform/desktop_notifier.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "platform/session_bus.h"

namespace platform {

struct DesktopNotifier::Impl {
  DesktopNotifier* owner = nullptr;
  bool tried = false;
  bool ready = false;
  bool actions = false;
  // Shown and not closed yet, by id; a reference is held so that its click still arrives.
  std::map<int, NotifyNotification*> open;

  // Leads a signal handler back to its notifier and id. The "closed" connection owns it and
  // deletes it when the connection goes; the action only borrows it, hence its null free function.
  struct Tag {
    Impl* impl;
    int id;
  };

  // Tries once: a failed first attempt is remembered, so later posts return false without asking
  // the bus again.
  bool Init() {
    if (tried) return ready;
    tried = true;
    // GIO would start a bus of its own (dbus-launch) when none is there.
    if (!SessionBusPresent() || !notify_init("Orvessa")) return false;
    ready = true;
    if (GList* caps = notify_get_server_caps()) {
      for (GList* c = caps; c; c = c->next) {
        if (std::string(static_cast<const char*>(c->data)) == "actions") actions = true;
      }
      g_list_free_full(caps, g_free);
    }
    return true;
  }

  static void OnAction(NotifyNotification*, char* action, gpointer data) {
    auto* tag = static_cast<Tag*>(data);
    if (std::string(action) == "default" && tag->impl->owner->onDefaultAction)
      tag->impl->owner->onDefaultAction(tag->id);
  }

  static void OnClosed(NotifyNotification* notification, gpointer data) {
    auto* tag = static_cast<Tag*>(data);
    auto& open = tag->impl->open;
    // Only an entry holding this very object is dropped, so a late closing of a replaced
    // notification leaves its successor under the same id in place.
    if (auto found = open.find(tag->id); found != open.end() && found->second == notification) {
      open.erase(found);
      g_object_unref(notification);
    }
  }

  void Forget(int id) {
    if (auto found = open.find(id); found != open.end()) {
      g_object_unref(found->second);
      open.erase(found);
    }
  }

  ~Impl() {
    for (auto& [id, notification] : open) g_object_unref(notification);
    if (ready) notify_uninit();
  }
};

DesktopNotifier::DesktopNotifier() : impl(std::make_unique<Impl>()) { impl->owner = this; }

DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::Post(const ScheduledNotification& n, bool lowImportance) {
  if (!impl->Init()) return false;
  // The service wants a summary; a phrase reminder has only its text.
  const std::string summary = n.title.empty() ? "Orvessa" : n.title;
  NotifyNotification* notification = notify_notification_new(summary.c_str(), n.text.c_str(), "orvessa");
  notify_notification_set_app_name(notification, "Orvessa");
  notify_notification_set_urgency(notification, lowImportance ? NOTIFY_URGENCY_LOW : NOTIFY_URGENCY_NORMAL);
  auto* tag = new Impl::Tag{impl.get(), n.id};
  // Where the server does not list "actions", no click handler is attached and onDefaultAction is
  // not called.
  if (impl->actions) {
    notify_notification_add_action(notification, "default", "Open", &Impl::OnAction, tag, nullptr);
  }
  g_signal_connect_data(
      notification, "closed", G_CALLBACK(&Impl::OnClosed), tag,
      [](gpointer data, GClosure*) { delete static_cast<Impl::Tag*>(data); }, static_cast<GConnectFlags>(0));
  GError* error = nullptr;
  if (!notify_notification_show(notification, &error)) {
    engine::Log::Info(std::string("The desktop's notification service did not take notification ") +
                      std::to_string(n.id) + ": " + (error ? error->message : "no answer"));
    if (error) g_error_free(error);
    g_object_unref(notification);
    return false;
  }
  // The former notification of this id is released only once the new one is shown, so a failed
  // post leaves it tracked.
  impl->Forget(n.id);
  impl->open[n.id] = notification;
  return true;
}

void DesktopNotifier::Pump() {
  if (!impl->ready) return;
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void DesktopNotifier::PumpFor(double seconds) {
  if (!impl->ready) return;
  const gint64 until = g_get_monotonic_time() + static_cast<gint64>(seconds * 1e6);
  // A timeout source wakes the blocking iteration when nothing arrives.
  const guint timer = g_timeout_add(
      static_cast<guint>(seconds * 1000), [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  // An early answer leaves the timer pending, so it is removed here: with 1 second asked and an
  // answer after 0.2, it would still fire 0.8 seconds later. Past the deadline it is taken to have
  // fired and removed itself.
  if (g_get_monotonic_time() < until) g_source_remove(timer);
  Pump();
}

int DesktopNotifier::OpenCount() const { return static_cast<int>(impl->open.size()); }

}  // namespace platform
