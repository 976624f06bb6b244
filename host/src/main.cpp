#include "context/google_settings.h"
#include "src/run.h"

int main(int argc, char** argv)
{
    pirm::run(argc, argv, pirm::google_build_settings());
}
