#include "src/run.h"

int main(int argc, char** argv)
{
    pirm::run(argc, argv);
}
