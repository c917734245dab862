#pragma once

// Kept for the list screen's tests, which include the fixture from here.
#include "support/quick_fixture.h"
