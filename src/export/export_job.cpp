// export_job.cpp -- finding zorvatto-export, handing over to it and watching it run.
#include "export/export_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "export/helper_program.h"
#include "platform/child_process.h"

namespace {

// Starts the exporter either in place of the game or as a child beside it, and follows the child
// to its end. StartExportJob enters the job in liveJobs, PollExportJob reads its pipes and settles
// the final state, and CancelExportJob only asks the child to stop. EndExportJob must come last,
// since it frees the job; jobs still live at exit are ended the same way.
constexpr char kExporterName[] = "zorvatto-export";
constexpr char kDesktopOnly[] = "video export is in the desktop version only";
// The export yields the processor to the game whenever both want it.
constexpr int kExportNiceness = 10;

std::set<ExportJob*> liveJobs;  // stopped when the program ends, so no export outlives it

// Why the exporter cannot run, or "" when it can.
std::string ExporterMissing(const std::string& path) {
    if (!CanStartPrograms()) return kDesktopOnly;
    if (!IsProgramFile(path))
        return std::string("video export needs ") + kExporterName + ", which is not installed (looked for " + path + ")";
    return "";
}

// EndExportJob removes the job from the set, so each pass takes a new first element until none is
// left.
void StopLiveJobs() {
    while (!liveJobs.empty()) EndExportJob(*liveJobs.begin());
}

}  // namespace

struct ExportJob {
    ChildProcess child;
    std::string progressText, errorText;
    ExportJobStatus status;
    bool cancelled = false;
};

namespace {

void TakeProgressLines(ExportJob* job) {
    size_t end;
    while ((end = job->progressText.find('\n')) != std::string::npos) {
        unsigned frames = 0, estimate = 0;
        // Lines of another form are dropped. An estimate of 0 is refused too, so status.estimate,
        // which starts at 1, can be divided by.
        if (std::sscanf(job->progressText.c_str(), "progress %u %u", &frames, &estimate) == 2 && estimate > 0) {
            job->status.frames = frames;
            job->status.estimate = estimate;
        }
        job->progressText.erase(0, end + 1);
    }
}

}  // namespace

std::string ExporterPath() { return HelperBesideGame(kExporterName); }

void HandOverToExporter(const std::vector<std::string>& arguments, std::string& error) {
    const std::string path = ExporterPath();
    error = ExporterMissing(path);
    if (!error.empty()) return;
    // Named as the game is, the exporter speaks as the game did before it had one.
    std::vector<std::string> argv = {"zorvatto"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ReplaceProgram(path, argv, error);
    // Reached only when the replacement failed, because a successful one never returns here;
    // `error` then holds the reason to wrap.
    error = "cannot start " + path + ": " + error;
}

ExportJob* StartExportJob(const std::vector<std::string>& arguments, std::string& error) {
    const std::string path = ExporterPath();
    error = ExporterMissing(path);
    if (!error.empty()) return nullptr;
    std::vector<std::string> argv = {kExporterName};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto* job = new ExportJob;
    if (!StartChildProcess(path, argv, kExportNiceness, job->child, error)) {
        error = "cannot start the export: " + error;
        delete job;
        return nullptr;
    }
    // Registers the exit handler once, with the first job. It runs before liveJobs is destroyed,
    // as the set was constructed earlier.
    static bool stopAtExit = false;
    if (!stopAtExit) {
        stopAtExit = true;
        std::atexit(StopLiveJobs);
    }
    liveJobs.insert(job);
    return job;
}

ExportJobStatus PollExportJob(ExportJob* job) {
    // A final state is kept: the pipes are closed by then, and later polls just repeat the answer.
    if (job->status.state != ExportJobState::Running) return job->status;
    ReadHelperPipe(job->child.channelFd, job->progressText);
    ReadHelperPipe(job->child.errorFd, job->errorText);
    TakeProgressLines(job);
    const ChildEnd end = PollChildProcess(job->child);
    if (end == ChildEnd::Running) return job->status;
    // The child may have written its reason between the first read and its exit. The progress pipe
    // is not read again, because Done sets its own frame count below.
    ReadHelperPipe(job->child.errorFd, job->errorText);
    CloseChildPipes(job->child);
    liveJobs.erase(job);
    // Tested before the child's own result, so a stopped export is not reported as a failure. One
    // that finishes just as it is cancelled also counts as Cancelled.
    if (job->cancelled) {
        job->status.state = ExportJobState::Cancelled;
    } else if (end == ChildEnd::Succeeded) {
        job->status.state = ExportJobState::Done;
        // Makes both counts equal so that progress reads as complete: 5390 of an expected 5400
        // becomes 5390 of 5390. An export that reported no progress ends as 1 of 1.
        job->status.frames = job->status.estimate = std::max(job->status.frames, 1u);
    } else {
        job->status.state = ExportJobState::Failed;
        job->status.message = LastHelperLine(job->errorText, kExporterName);
        if (job->status.message.empty()) job->status.message = "the exporter stopped unexpectedly";
    }
    return job->status;
}

// Does not wait or change the state; PollExportJob reports Cancelled after the child has gone. The
// flag keeps a second call from stopping the child again.
void CancelExportJob(ExportJob* job) {
    if (job->child.pid < 0 || job->cancelled) return;
    job->cancelled = true;
    StopChildProcess(job->child);
}

void EndExportJob(ExportJob* job) {
    if (!job) return;
    if (job->child.pid > 0) {
        CancelExportJob(job);
        // Blocks until the child has exited, which gives it the time to remove its unfinished
        // file.
        WaitForChildProcess(job->child);
    }
    CloseChildPipes(job->child);
    liveJobs.erase(job);
    delete job;
}
