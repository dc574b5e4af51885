#include "engine/log.h"

int main()
{
    engine::log("norrik: start-up is not wired yet");
    return 1;
}
