// export_pipeline.cpp -- the slot queue and the encoder's thread.
#include "video/export_pipeline.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Enough to ride out an encoder's uneven pace (x264 works in batches of frames).
constexpr int kSlotCount = 8;

}  // namespace

// Slots go round between two queues: taken from the free one, filled by the caller, submitted,
// encoded by the worker, freed. The lock guards both queues, the flags and the error, but not a
// slot's contents: whoever took the slot out of a queue has it alone. One condition variable
// serves the waiters on both sides.
struct ExportPipeline {
    VideoEncoder* encoder = nullptr;
    ExportSlot slots[kSlotCount];
    std::mutex lock;
    std::condition_variable changed;
    std::deque<ExportSlot*> freeSlots;
    std::deque<ExportSlot*> queued;
    bool stopping = false;  // no more slots will come
    bool dropQueue = false;
    bool failed = false;
    std::string error;
    std::thread worker;
};

namespace {

void EncodeQueued(ExportPipeline* pipeline) {
    for (;;) {
        ExportSlot* slot = nullptr;
        {
            std::unique_lock<std::mutex> hold(pipeline->lock);
            pipeline->changed.wait(hold, [&] { return !pipeline->queued.empty() || pipeline->stopping; });
            // An empty queue here means stopping. A plain stop with work left goes on encoding
            // until the queue is empty; dropQueue leaves at once.
            if (pipeline->queued.empty() || pipeline->dropQueue || pipeline->failed) return;
            slot = pipeline->queued.front();
            pipeline->queued.pop_front();
        }
        // Encoding runs without the lock, so the caller can fill and submit other slots meanwhile.
        std::string error;
        bool ok = EncodePicture(pipeline->encoder, slot->pixels.data(), error) &&
                  EncodeSound(pipeline->encoder, slot->samples.data(), slot->sampleFrames, error);
        std::lock_guard<std::mutex> hold(pipeline->lock);
        pipeline->freeSlots.push_back(slot);
        if (!ok) {
            pipeline->failed = true;
            pipeline->error = error;
        }
        pipeline->changed.notify_all();
        if (!ok) return;
    }
}

}  // namespace

ExportPipeline* StartExportPipeline(VideoEncoder* encoder) {
    auto* pipeline = new ExportPipeline;
    pipeline->encoder = encoder;
    // The queues hold pointers into the pipeline's own array, so they stay valid until it is
    // deleted.
    for (ExportSlot& slot : pipeline->slots) pipeline->freeSlots.push_back(&slot);
    pipeline->worker = std::thread(EncodeQueued, pipeline);
    return pipeline;
}

ExportSlot* TakeFreeSlot(ExportPipeline* pipeline) {
    std::unique_lock<std::mutex> hold(pipeline->lock);
    pipeline->changed.wait(hold, [&] { return !pipeline->freeSlots.empty() || pipeline->failed; });
    // Failure wins even when slots are free, since the worker has ended and nothing would encode
    // them.
    if (pipeline->failed) return nullptr;
    ExportSlot* slot = pipeline->freeSlots.front();
    pipeline->freeSlots.pop_front();
    return slot;
}

void SubmitSlot(ExportPipeline* pipeline, ExportSlot* slot) {
    std::lock_guard<std::mutex> hold(pipeline->lock);
    pipeline->queued.push_back(slot);
    pipeline->changed.notify_all();
}

std::string ExportPipelineError(ExportPipeline* pipeline) {
    std::lock_guard<std::mutex> hold(pipeline->lock);
    return pipeline->error;
}

bool StopExportPipeline(ExportPipeline* pipeline, bool finish, std::string& error) {
    {
        std::lock_guard<std::mutex> hold(pipeline->lock);
        pipeline->stopping = true;
        pipeline->dropQueue = !finish;
        pipeline->changed.notify_all();
    }
    // A picture being encoded is finished first, even when the queue is dropped. After the join
    // the worker no longer touches the encoder or the flags, so they are used here without the
    // lock.
    pipeline->worker.join();
    bool ok = !pipeline->failed;
    if (!ok) error = pipeline->error;
    if (ok && finish) ok = FinishVideoEncoder(pipeline->encoder, error);
    CloseVideoEncoder(pipeline->encoder);
    delete pipeline;
    return ok;
}
