// Compiles every block header once as part of the library.
#include "Blocks.h"
