// Includes a header of the top layer. Compiled for a library below it, this must not compile.
#include "app/velkan_app.h"
