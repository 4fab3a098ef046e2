# game_rules.cmake -- how the game's C++ is compiled, shared by the desktop and
# the browser builds: C++20, warnings on, and replays depend on bit-exact float
# arithmetic, so no fused multiply-add contraction and never -ffast-math.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
