// GPS operations offered to callers outside the standard configurations: logger-specific
// time shift, speed split into north/west, heading from positions, barometric altitude
// correction against GPS altitude, and denser resampling of slow GPS logs.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// GPS latency of a logger type in seconds (negative: samples move earlier); 0 when unknown.
double gps_time_shift_of_logger(std::string_view logger_type);
// Shifts the time traces of the GPS groups by the latency of "logger_type".
void Process_GPS_ShiftTime(data::Type_Data& Data, store::Type_Meta& meta);
// In "GPS_Speed": Velocity_North/West from the heading of "GPS_Heading", AccelY/AccelX their
// derivatives, Posi_Y/Posi_X their integrals. False when an input is missing.
bool Process_GPS_Split_Speed(data::Type_Data& Data);
// In "GPS_Position": "Heading" from the positions (copy "Heading_RAW"), continuous in
// degrees and smoothed over 1 s.
bool Process_GPS_CreateHeadingGroupFromPosi(data::Type_Data& Data);

// Barometric altitude correction in the group "Altitude" (Time, Altitude_BARO, Velocity,
// Altitude_GPS): Altitude_BARO_corrected = Altitude_BARO + offset - k_speed x Velocity.
inline constexpr double BARO_CORRECTION_OFFSET = 110.056409;
inline constexpr double BARO_CORRECTION_K_SPEED = 0.0117085739;
bool Process_BaroCorrection_RunParam(data::Type_Data& Data, double offset = BARO_CORRECTION_OFFSET,
                                     double k_speed = BARO_CORRECTION_K_SPEED);
// Mean of (Altitude_GPS - corrected)^2 over the middle 80 % of the time span; empty when
// inputs are missing or no sample lies in that span.
std::optional<double> Process_BaroCorrection_Evaluate(data::Type_Data& Data, double offset, double k_speed);
// Minimises the loss over (offset, k_speed) from (0, 0) and applies the best pair (returned).
std::optional<std::pair<double, double>> Process_BaroCorrection_Optimizer(data::Type_Data& Data);

// When "GPS_Position" is sampled slower than every 0.5 s, "GPS_Position" (Time, Lat, Lon)
// and "GPS_Speed" (Time, Velocity) become 5 times as many evenly spaced samples.
bool multisampleGPS(data::Type_Data& Data);

}  // namespace mv::processing
