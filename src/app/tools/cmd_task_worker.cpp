// morvane-tool task-worker: the child side of a task worker's process variant.
#include "app/jobs/task_jobs.hpp"
#include "app/tools/tool_registry.hpp"
#include "core/json.hpp"
#include "core/task_worker.hpp"

namespace mv::tool {
namespace {

// Reads its arguments as name/value pairs, so a lone last word is ignored. params defaults to an
// empty JSON object. The task jobs are registered before the child runs the job named by --job
// over the shared memory named by --shm.
int run(const std::vector<std::string>& args) {
  std::string shm, job, params = "{}";
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--shm") shm = args[i + 1];
    else if (args[i] == "--job") job = args[i + 1];
    else if (args[i] == "--params") params = args[i + 1];
    else throw std::runtime_error("unknown argument " + args[i]);
  }
  if (shm.empty() || job.empty()) throw std::runtime_error("--shm and --job are required");
  register_task_jobs();
  return run_task_worker_child(shm, job, json_parse(params));
}

const bool kRegistered = register_command({"task-worker", "run one task job for the program (internal)",
                                           "task-worker --shm NAME --job JOB [--params JSON]", run});

}  // namespace
}  // namespace mv::tool
