/*
 * Starts the program with the build's Google settings and memory limit.
 */
#include "context/google_settings.h"
#include "src/run.h"

int main(int argc, char** argv)
{
    pirm::run(argc, argv, pirm::google_build_settings(), PIRM_WEB_PROCESS_MEMORY_LIMIT_MB);
}
