// Gyroscope bias: removal (from the calibration parameters with their temperature model, or
// from the logger's own running estimate in the event log) and the derivation of the
// temperature model from rest phases of a log.
#pragma once

#include <span>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Offset b and temperature slope m of one axis: bias(T) = m x (T - 24) + b.
struct GyroBiasModel {
  double b = 0.0;
  double m = 0.0;
};

// A stored bias parameter: [b, m], [b] (slope 0) or a plain number b (slope temp_coefficient).
GyroBiasModel gyro_bias_model(const Value& bias, double temp_coefficient);

// Least-squares line bias = m x (T - 24) + b over the samples with T >= 20 degrees Celsius and
// both values valid; nullopt with fewer than two such samples or no spread in temperature.
std::optional<GyroBiasModel> gyro_bias_fit(std::span<const double> temperature, std::span<const double> bias);

// With "calib_gyro_set": subtracts the parameter model at the IMU temperature of the event
// log (24 degrees Celsius without one) and sets "is_calib_gyro". Otherwise subtracts the
// logger's estimate "imu.g.bias.total.x/y/z" when the event log holds all three.
void Process_AGM_GyroBiasCorrection(data::Type_Data& Data, store::Type_Meta& meta);

// Fits the temperature model of every axis from the rest phases of the log and the
// temperature of the complete event log; stores [b, m] in "calib_gyro_?_bias" and writes the
// working group "Test" (sampled at 0.1 s) with observed, predicted and corrected bias.
void Process_AGM_CalcGyroTempBias(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
