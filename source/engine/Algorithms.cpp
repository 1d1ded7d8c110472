#include "Algorithms.h"
