/*
 * Hands the command line to zdb_main and returns its result.
 */
#include "RunModes.h"

int main(int argc, char **argv)
{
    return zdb_main(argc, argv);
}
