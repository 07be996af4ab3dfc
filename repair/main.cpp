/*
 * Hands the command line to CorvaneMain() and returns its result as the exit code.
 */
#include "repair/Corvane.h"

int main(int argc, char** argv)
{
    return CorvaneMain(argc, argv);
}
