// test_main.cpp -- runs every unit test.
#include <gtest/gtest.h>

#include "app/startup.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ConnectPumpAndInput();
    return RUN_ALL_TESTS();
}
