/*
 * Shows a tray icon with two menu items and returns once its GTK main loop ends. Post_StartTray
 * builds the indicator and menu, whose callbacks get a TrayContext pointing at the application.
 * "Open New Window" publishes an open_web command on the application's databroad, and "Close" sets
 * the stop event and quits the loop. A watcher thread polls the stop event every 250 ms and queues
 * quit_loop on the main loop through g_idle_add, so a stop set on any thread also ends gtk_main. A
 * build without MV_HAVE_TRAY only logs that the tray is absent.
 */
#include "app/tray/tray_icon.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/paths.hpp"
#include "core/syslog.hpp"

#ifdef MV_HAVE_TRAY
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#endif

namespace mv {

namespace {
constexpr const char* kPrefix = "[tray_icon] ";
}

#ifndef MV_HAVE_TRAY

void Post_StartTray(qApplication&) {
  Log(std::string(kPrefix) + "tray icon is not part of this build - running without tray");
}

#else

namespace {

// Lives on Post_StartTray's stack; the menu callbacks that read it run only inside gtk_main, which
// returns before that frame ends.
struct TrayContext {
  qApplication* app;
};

// Ends the icon's event loop; called on the main loop (through g_idle_add from other threads).
gboolean quit_loop(gpointer) {
  // Checks the loop level first, so a quit that arrives after the loop has ended (for example from
  // the watcher after "Close") does nothing.
  if (gtk_main_level() > 0) gtk_main_quit();
  return G_SOURCE_REMOVE;
}

void on_open_new_window(GtkMenuItem*, gpointer data) {
  auto* ctx = static_cast<TrayContext*>(data);
  ctx->app->databroad.publish("tray_icon", Dict{{"desktop", Dict{{"cmd", Dict{{"cmd", "open_web"}}}}}});
}

void on_close(GtkMenuItem* item, gpointer data) {
  auto* ctx = static_cast<TrayContext*>(data);
  Log(fmt::format("{}close {}", kPrefix, gtk_menu_item_get_label(item)));
  ctx->app->event_stop.set();
  quit_loop(nullptr);
}

GtkWidget* menu_item(GtkWidget* menu, const char* label, GCallback cb, TrayContext* ctx) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  g_signal_connect(item, "activate", cb, ctx);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

}  // namespace

void Post_StartTray(qApplication& app) {
  if (!gtk_init_check(nullptr, nullptr)) {
    Log(std::string(kPrefix) + "no display - tray icon is off, running without tray");
    return;
  }
  TrayContext ctx{&app};
  const std::string& name = PATH().APP_NAME;
  const std::filesystem::path res = std::filesystem::absolute("ThreadModules/static/res");

  AppIndicator* icon = app_indicator_new(name.c_str(), "app_icon", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_icon_theme_path(icon, res.c_str());
  app_indicator_set_title(icon, name.c_str());
  GtkWidget* menu = gtk_menu_new();
  menu_item(menu, "Open New Window", G_CALLBACK(on_open_new_window), &ctx);
  menu_item(menu, "Close", G_CALLBACK(on_close), &ctx);
  gtk_widget_show_all(menu);
  app_indicator_set_menu(icon, GTK_MENU(menu));
  app_indicator_set_status(icon, APP_INDICATOR_STATUS_ACTIVE);

  // A stop from elsewhere removes the icon within 250 ms.
  std::thread watcher([&app] {
    // wait_for returns true once the stop event is set, which ends this polling loop.
    while (!app.event_stop.wait_for(std::chrono::milliseconds(250))) {
    }
    Log(std::string(kPrefix) + "icon stop in setup_stop");
    g_idle_add(quit_loop, nullptr);
  });

  Log(std::string(kPrefix) + "icon run start");
  gtk_main();
  Log(std::string(kPrefix) + "icon run done");
  // "Close" sets the stop event too, so the watcher always ends.
  app.event_stop.set();
  watcher.join();
  // Sets the icon passive before the last reference is dropped.
  app_indicator_set_status(icon, APP_INDICATOR_STATUS_PASSIVE);
  g_object_unref(icon);
}

#endif

}  // namespace mv
