// main.cpp -- the game's entry point.
#include "shell/launch.h"

int main(int argc, char** argv) { return Launch(argc, argv, Launcher{}); }
