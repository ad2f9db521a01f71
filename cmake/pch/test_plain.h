// The precompiled header of the test objects that use no Qt.
#pragma once

#include "std.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
