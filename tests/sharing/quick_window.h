#pragma once

// Kept for the list screen's app tests, which include the window fixture from here.
#include "support/quick_window.h"
