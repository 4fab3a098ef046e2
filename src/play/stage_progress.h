// stage_progress.h -- the stage timeline, the chain of stages, and the jumps
// every hundred destructions that bring a stage modifier.
#pragma once

// One frame of the timeline: hold, stage clock, due events, stage change or jump.
void StageStep();
// The current stage's script has run out: on to the next stage of the chain.
void AdvanceStage();
// The destroy count has reached the threshold: on to the next stage of the order, with a twist.
void JumpStage();
