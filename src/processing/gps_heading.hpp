// Heading traces: continuous (unwrapped) form and back, smoothing of wrapped headings, start
// offset removal, and the compass-to-system conversion. Angles are degrees or radians as
// chosen by is_degree; zero-centred wrapping gives -half ... +half circle, else 0 ... full.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "data/type_data.hpp"

namespace mv::processing {

// Array forms (NaN is an invalid heading and stays invalid).
std::vector<double> heading_to_continuous(std::span<const double> heading, bool is_degree);
std::vector<double> heading_revert_continuous(std::span<const double> heading, bool is_degree, bool zero_centered);
// Compass degrees (0 ... 360 clockwise from north) to radians, 0 north, positive towards
// west, -pi ... +pi: h -> 360 - h, minus 360 above 180, to radians.
std::vector<double> heading_compass_to_yaw(std::span<const double> degrees);

// Unwraps HEADING into TRACE_NEW (default: in place): a step above 270 degrees (or its radian
// equivalent) between valid samples is taken as a wrap of one full circle.
void Trace_Heading_toContinuous(data::Type_Data& Data, std::string_view GROUP, std::string_view HEADING,
                                std::string_view TRACE_NEW = {}, bool is_degree = true, bool zero_centered = false);
// Wraps a continuous heading back into one circle.
void Trace_Heading_RevertContinuous(data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                    std::string_view TRACE_RES = {}, bool is_degree = false, bool zero_centered = true);
// Moving average of a wrapped heading over `window` seconds, done on its continuous form.
void Trace_Heading_Smooth(data::Type_Data& Data, std::string_view GROUP, std::string_view HEADING, double window,
                          std::string_view TRACE_NEW = {}, bool is_degree = true, bool zero_centered = false);
// Shifts a continuous heading by whole circles so that it starts within the first circle.
void Trace_HeadingContinuous_RemoveStartOffset(data::Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                               std::string_view TRACE_RES = {}, bool is_degree = true,
                                               bool zero_centered = false);

}  // namespace mv::processing
