// Start-up segments: each adds the threads of one area of the program to the application.
#pragma once

#include "core/application.hpp"
#include "core/options.hpp"

namespace mv {

void segment_base(qApplication& app, const Options& o);
void segment_debug(qApplication& app);
void segment_desktop(qApplication& app, const Options& o);
void segment_files(qApplication& app, const Options& o);
void segment_web_server(qApplication& app);

// Runs the segments in start order for the given options.
void add_segments(qApplication& app, const Options& o);

// The broadcaster monitor thread body ("debug_databroad").
void ThreadFunc_DebugDataBroad(const std::string& name, DataBroadcaster& db, StopEvent& stop, StateVector& sv);

}  // namespace mv
