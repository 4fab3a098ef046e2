// main.cpp -- the game's entry point.
#include "app/launch.h"

int main(int argc, char** argv) { return Launch(argc, argv, Launcher{}); }
