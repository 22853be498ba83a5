// The jobs task workers can run by name, in a thread or in a worker process.
#pragma once

namespace mv {

// Registers every job of this build; both the program and morvane-tool call it at start.
void register_task_jobs();

}  // namespace mv
