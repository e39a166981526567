// A form window may.
#include <windows.h>
