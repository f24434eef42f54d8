#pragma once

// A utility that reaches up into the system layer: the layer check must refuse it.
#include "SComPort.h"
