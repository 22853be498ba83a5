// The tray icon with the menu "Open New Window" and "Close", run on the main thread.
#pragma once

#include "core/application.hpp"

namespace mv {

// Shows the icon and runs its event loop until "Close" is chosen (which sets the stop event) or
// the stop event is set elsewhere (a watcher removes the icon within 250 ms). Without a display,
// or in a build without tray support, it logs that once and returns at once, so the caller
// falls back to polling the stop event.
void Post_StartTray(qApplication& app);

}  // namespace mv
