// The runner's process entry: the main program does the rest.
#include "world/Main_Startup.h"

int main(int argc, char** argv) {
    return Main_Entry(argc, argv);
}
