#include "engine/engine.h"

int main(int argc, char** argv) {
    garrison::Engine::Configure({.headless = true, .fast = true, .frameLimit = 3});
    return garrison::Engine::Run();
}
