// export_pipeline.h -- hands the game's frames to an encoder on its own thread.
//
// The game's thread draws a frame and mixes its sound into a free slot, then
// submits it; the encoder's thread takes slots in order, encodes them and
// frees them. A handful of slots keeps both threads busy; when all are full,
// the game waits for the encoder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "video/video_encoder.h"

struct ExportSlot {
    std::vector<uint32_t> pixels;  // 640 x 480, as the back buffer holds them
    std::vector<int16_t> samples;  // stereo frames of the mix
    int sampleFrames = 0;
};

struct ExportPipeline;

// Starts the encoder's thread; the pipeline owns `encoder` from now on.
ExportPipeline* StartExportPipeline(VideoEncoder* encoder);
// A free slot for the next frame (waits while none is free); nullptr once
// the encoder has failed.
ExportSlot* TakeFreeSlot(ExportPipeline* pipeline);
void SubmitSlot(ExportPipeline* pipeline, ExportSlot* slot);
// Ends the thread and frees everything. With `finish`, encodes what is still
// queued and completes the file first; false (with `error`) when the encoder
// failed at any point. Without `finish`, drops the queue and the file stays unfinished.
bool StopExportPipeline(ExportPipeline* pipeline, bool finish, std::string& error);
// The first failure of the encoder, or "" while all is well.
std::string ExportPipelineError(ExportPipeline* pipeline);
