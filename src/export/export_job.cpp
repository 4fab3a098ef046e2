// export_job.cpp -- starting, watching and stopping the export's second copy of the program.
#include "export/export_job.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// The export yields the processor to the game whenever both want it.
constexpr int kExportNiceness = 10;

std::set<ExportJob*> liveJobs;  // stopped when the program ends, so no export outlives it

void StopLiveJobs();

}  // namespace

struct ExportJob {
    pid_t child = -1;
    int progressFd = -1;  // the child's descriptor 3
    int errorFd = -1;     // the child's stderr
    std::string progressText, errorText;
    ExportJobStatus status;
    bool cancelled = false;
};

namespace {

void StopLiveJobs() {
    while (!liveJobs.empty()) EndExportJob(*liveJobs.begin());
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Appends what the pipe holds now; false once the writer has closed it.
bool ReadAvailable(int fd, std::string& text) {
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
            if (text.size() > 65536) text.erase(0, text.size() - 4096);  // only the last lines matter
            continue;
        }
        if (got == 0) return false;
        return errno == EAGAIN || errno == EINTR;
    }
}

void TakeProgressLines(ExportJob* job) {
    size_t end;
    while ((end = job->progressText.find('\n')) != std::string::npos) {
        unsigned frames = 0, estimate = 0;
        if (std::sscanf(job->progressText.c_str(), "progress %u %u", &frames, &estimate) == 2 && estimate > 0) {
            job->status.frames = frames;
            job->status.estimate = estimate;
        }
        job->progressText.erase(0, end + 1);
    }
}

// The export's last line on stderr, without the program's name.
std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    std::string line = trimmed.substr(trimmed.find_last_of('\n') == std::string::npos ? 0 : trimmed.find_last_of('\n') + 1);
    const std::string prefix = "zorvatto: ";
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    return line;
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

ExportJob* StartExportJob(const std::string& program, const std::vector<std::string>& arguments, std::string& error) {
    int progress[2], errors[2];
    if (pipe2(progress, O_CLOEXEC) != 0) {
        error = std::string("cannot start the export: ") + std::strerror(errno);
        return nullptr;
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        error = std::string("cannot start the export: ") + std::strerror(errno);
        close(progress[0]);
        close(progress[1]);
        return nullptr;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        setpriority(PRIO_PROCESS, 0, kExportNiceness);
        dup2(progress[1], 3);
        dup2(errors[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
        }
        execv(program.c_str(), argv.data());
        const char message[] = "zorvatto: cannot start the export\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
    }
    close(progress[1]);
    close(errors[1]);
    if (child < 0) {
        error = std::string("cannot start the export: ") + std::strerror(errno);
        close(progress[0]);
        close(errors[0]);
        return nullptr;
    }
    auto* job = new ExportJob;
    job->child = child;
    job->progressFd = progress[0];
    job->errorFd = errors[0];
    SetNonBlocking(job->progressFd);
    SetNonBlocking(job->errorFd);
    static bool stopAtExit = false;
    if (!stopAtExit) {
        stopAtExit = true;
        std::atexit(StopLiveJobs);
    }
    liveJobs.insert(job);
    return job;
}

ExportJobStatus PollExportJob(ExportJob* job) {
    if (job->child < 0) return job->status;
    if (job->progressFd >= 0 && !ReadAvailable(job->progressFd, job->progressText)) CloseFd(job->progressFd);
    if (job->errorFd >= 0 && !ReadAvailable(job->errorFd, job->errorText)) CloseFd(job->errorFd);
    TakeProgressLines(job);
    int wstatus = 0;
    if (waitpid(job->child, &wstatus, WNOHANG) != job->child) return job->status;
    job->child = -1;
    if (job->errorFd >= 0) ReadAvailable(job->errorFd, job->errorText);
    CloseFd(job->progressFd);
    CloseFd(job->errorFd);
    liveJobs.erase(job);
    if (job->cancelled) {
        job->status.state = ExportJobState::Cancelled;
    } else if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) {
        job->status.state = ExportJobState::Done;
        job->status.frames = job->status.estimate = std::max(job->status.frames, 1u);
    } else {
        job->status.state = ExportJobState::Failed;
        job->status.message = LastLine(job->errorText);
        if (job->status.message.empty()) job->status.message = "the export stopped unexpectedly";
    }
    return job->status;
}

void CancelExportJob(ExportJob* job) {
    if (job->child < 0 || job->cancelled) return;
    job->cancelled = true;
    kill(job->child, SIGTERM);
}

void EndExportJob(ExportJob* job) {
    if (!job) return;
    if (job->child > 0) {
        CancelExportJob(job);
        waitpid(job->child, nullptr, 0);
    }
    CloseFd(job->progressFd);
    CloseFd(job->errorFd);
    liveJobs.erase(job);
    delete job;
}
