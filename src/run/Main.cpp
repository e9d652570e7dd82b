// The module's entry point.
#include "run/Entry.h"

int main() { RunModule(); }
