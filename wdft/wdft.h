#pragma once

/** The whole wave-digital kit: leaves, three-port adaptors, roots and the Wright omega function, for
    double waves or two lanes of Double2. */
#include "wdft/Adaptors.h"
#include "wdft/Lanes.h"
#include "wdft/Leaves.h"
#include "wdft/Omega.h"
#include "wdft/Roots.h"
#include "wdft/RtypeAdaptor.h"
