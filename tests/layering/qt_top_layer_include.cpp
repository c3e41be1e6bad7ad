// Includes a header of a Qt adapter folder near the top. Compiled for a Qt adapter library below
// it, this must not compile.
#include "qt/dialogs/qt_dialogs.h"
