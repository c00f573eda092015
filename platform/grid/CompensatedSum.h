#pragma once
// The footers add as the exported files do: one summation for both.

#include "format/CompensatedSum.h"

namespace qelvan::grid {
using format::CompensatedSum;
}
