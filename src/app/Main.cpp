// The runner's process entry: the main program does the rest.
#include "app/Main_Startup.h"

int main(int argc, char** argv) {
    return Main_Entry(argc, argv);
}
