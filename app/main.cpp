// robot-battle: the game executable.
#include <cstdio>

int main(int, char**) {
    std::puts("robot-battle: no scenes yet");
    return 0;
}
