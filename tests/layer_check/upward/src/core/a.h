#pragma once
// A low layer that reaches up.
#include "core/b.h"
#include "pass/c.h"
