// Logic that calls the system directly.
#include <windows.h>
