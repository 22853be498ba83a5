#include "app/jobs/task_jobs.hpp"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "core/task_worker.hpp"
#include "services/logfile_tasks.hpp"

namespace mv {

namespace {
// Diagnostic job: counts through "steps" steps of "step_ms" each, reporting progress; "fail"
// raises an error halfway, "crash" aborts the process halfway. Lets a user or a test check that
// task workers report state, progress and result in both variants.
void selftest_job(TaskContext& ctx, const Value& params) {
  const auto steps = params.get_int("steps", 4);
  const auto step_ms = params.get_int("step_ms", 10);
  ctx.setState("running");
  for (std::int64_t i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    ctx.setProgress(static_cast<double>(i) / static_cast<double>(steps));
    if (i == steps / 2 + 1) {
      if (params.get_bool("fail")) throw std::runtime_error("selftest failure requested");
      if (params.get_bool("crash")) std::abort();
    }
  }
  ctx.setResult(Dict{{"steps", steps}});
  ctx.setState("finished");
}
}  // namespace

void register_task_jobs() {
  register_task_job("selftest", selftest_job);
  // The logfiles manager's jobs.
  register_task_job(TASK_JOB_LOGFILE, Task_Logfile);
  register_task_job(TASK_JOB_IMPORT_FROM_PATH, Task_LogfilesImport_FromPath);
  register_task_job(TASK_JOB_DEMO_DAY, Task_DemoDay);
  register_task_job(TASK_JOB_ZIP_FOLDER, Task_ZipFolder);
  register_task_job(TASK_JOB_UNZIP_DATESTRING, Task_UnzipDatestring);
  register_task_job(TASK_JOB_GPX_IMPORT, Task_GPXImport);
  register_task_job(TASK_JOB_LOGFILE_EXPORT, Task_LogfileExport);
}

}  // namespace mv
