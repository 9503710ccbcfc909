// restart: writes a restart file for bemsolver from a solved results file, named after the new
// model file.
#include "restart/restart_command.h"

int main(int argc, char** argv) {
    return talverin::runRestart(argc, argv);
}
