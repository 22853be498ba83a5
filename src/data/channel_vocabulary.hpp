// The channel vocabulary: group, trace and suffix names, units and sub-identifier tables.
#pragma once

#include "data/channel_groups.hpp"
#include "data/channel_ids.hpp"
#include "data/channel_nav_traces.hpp"
#include "data/channel_traces.hpp"
#include "data/channel_traces_formed.hpp"
#include "data/channel_units.hpp"
