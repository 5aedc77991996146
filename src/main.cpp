/*
 * Hands the command line to Startup::main and returns its exit status.
 */
#include "app/shell/startup.h"

int main(int argc, char* argv[]) { return Startup::main(argc, argv); }
