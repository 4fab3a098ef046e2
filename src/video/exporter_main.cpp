// exporter_main.cpp -- zorvatto-export's entry point: the game's replays played into video files.
#include "app/launch.h"
#include "video/video_export.h"

int main(int argc, char** argv) {
    Launcher launcher;
    launcher.program = CommandLineOf::Exporter;
    launcher.runExport = RunVideoExport;
    return Launch(argc, argv, launcher);
}
