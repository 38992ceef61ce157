/*
 * Builds the row range error and returns it for the caller to throw.
 */
#include "ports/grid.h"

namespace lexmira {

EGridError GridIndexError() { return EGridError("Grid index out of range"); }

}  // namespace lexmira
