// The program's entry point: the start-up window takes it from here.
#include "programma.h"

int main(int argc, char **argv)
{
    return EseguiProgramma(argc, argv);
}
