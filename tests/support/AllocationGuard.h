#pragma once

#include "support/RealtimeGuard.h"
