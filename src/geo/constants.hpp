// Physical constants and unit conversion factors, named FACTOR_<from>_2_<to>.
// Every inverse factor is 1 divided by its forward factor.
#pragma once

namespace mv::geo {

// Earth radius of the local plane projection, metres.
inline constexpr double PARAM_EARTH_RADIUS = 6365684.0;
// The geodesy code also converts degrees with PI / 180 directly, alongside the FACTOR_deg_2_rad
// literal below.
inline constexpr double PI = 3.14159265358979323846;

// Time
inline constexpr double FACTOR_ns_2_s = 1e-9;
// Each inverse is computed at compile time from its forward factor, so changing a forward value
// updates its pair; 1e-9 here yields about 1e9.
inline constexpr double FACTOR_s_2_ns = 1.0 / FACTOR_ns_2_s;
inline constexpr double FACTOR_us_2_s = 1e-6;
inline constexpr double FACTOR_s_2_us = 1.0 / FACTOR_us_2_s;
inline constexpr double FACTOR_ms_2_s = 1e-3;
inline constexpr double FACTOR_s_2_ms = 1.0 / FACTOR_ms_2_s;
inline constexpr double FACTOR_us_2_ms = 1e-3;
inline constexpr double FACTOR_ms_2_us = 1.0 / FACTOR_us_2_ms;
inline constexpr double FACTOR_min_2_s = 60.0;
inline constexpr double FACTOR_s_2_min = 1.0 / FACTOR_min_2_s;
inline constexpr double FACTOR_hour_2_s = 3600.0;
inline constexpr double FACTOR_s_2_hour = 1.0 / FACTOR_hour_2_s;
inline constexpr double FACTOR_hour_2_min = 60.0;
inline constexpr double FACTOR_min_2_hour = 1.0 / FACTOR_hour_2_min;
inline constexpr double FACTOR_days_2_s = 86400.0;
inline constexpr double FACTOR_s_2_days = 1.0 / FACTOR_days_2_s;
// A week is seven 86400-second days, 604800 s.
inline constexpr double FACTOR_weeks_2_s = 7.0 * 86400.0;
inline constexpr double FACTOR_s_2_weeks = 1.0 / FACTOR_weeks_2_s;
// 2628000 s is 31536000 / 12, one twelfth of the year factor below, so every month has the same
// length of about 30.42 days.
inline constexpr double FACTOR_month_2_s = 2628000.0;
inline constexpr double FACTOR_s_2_month = 1.0 / FACTOR_month_2_s;
// A year is fixed at 365 days (365 * 86400 = 31536000 s), with no leap days.
inline constexpr double FACTOR_years_2_s = 31536000.0;
inline constexpr double FACTOR_s_2_years = 1.0 / FACTOR_years_2_s;

// Length
inline constexpr double FACTOR_mm_2_m = 1e-3;
inline constexpr double FACTOR_m_2_mm = 1.0 / FACTOR_mm_2_m;
inline constexpr double FACTOR_cm_2_m = 1e-2;
inline constexpr double FACTOR_m_2_cm = 1.0 / FACTOR_cm_2_m;
inline constexpr double FACTOR_km_2_m = 1e3;
inline constexpr double FACTOR_m_2_km = 1.0 / FACTOR_km_2_m;
inline constexpr double FACTOR_mm_2_cm = 0.1;
inline constexpr double FACTOR_cm_2_mm = 1.0 / FACTOR_mm_2_cm;

// Speed and acceleration
inline constexpr double FACTOR_mps_2_kmh = 3.6;
inline constexpr double FACTOR_kmh_2_mps = 1.0 / FACTOR_mps_2_kmh;
// Uses the rounded value 9.81, so conversions differ slightly from those based on standard
// gravity, 9.80665.
inline constexpr double FACTOR_g_2_mpss = 9.81;
inline constexpr double FACTOR_mpss_2_g = 1.0 / FACTOR_g_2_mpss;

// Angle
inline constexpr double FACTOR_deg_2_rad = 0.017453292519943295;
// The two angle factors are written as separate literals instead of one being derived from the
// other.
inline constexpr double FACTOR_rad_2_deg = 57.29577951308232;

// Charge and current
inline constexpr double FACTOR_Ah_2_mAh = 1000.0;
inline constexpr double FACTOR_mAh_2_Ah = 1.0 / FACTOR_Ah_2_mAh;
inline constexpr double FACTOR_Ah_2_As = 3600.0;
inline constexpr double FACTOR_As_2_Ah = 1.0 / FACTOR_Ah_2_As;
// 1 mAh is 1e-3 A times 3600 s, which gives 3.6 A·s and agrees with FACTOR_mAh_2_Ah times
// FACTOR_Ah_2_As.
inline constexpr double FACTOR_mAh_2_As = 3.6;
inline constexpr double FACTOR_As_2_mAh = 1.0 / FACTOR_mAh_2_As;
inline constexpr double FACTOR_A_2_mA = 1000.0;
inline constexpr double FACTOR_mA_2_A = 1.0 / FACTOR_A_2_mA;

// Power
inline constexpr double FACTOR_W_2_mW = 1000.0;
inline constexpr double FACTOR_mW_2_W = 1.0 / FACTOR_W_2_mW;

// Data sizes, powers of 1024
inline constexpr double FACTOR_kB_2_B = 1024.0;
inline constexpr double FACTOR_B_2_kB = 1.0 / FACTOR_kB_2_B;
// Sizes use binary multiples, so 1 MB here is 1048576 bytes, not 1e6.
inline constexpr double FACTOR_MB_2_B = 1024.0 * 1024.0;
inline constexpr double FACTOR_B_2_MB = 1.0 / FACTOR_MB_2_B;
inline constexpr double FACTOR_GB_2_B = 1024.0 * 1024.0 * 1024.0;
inline constexpr double FACTOR_B_2_GB = 1.0 / FACTOR_GB_2_B;
inline constexpr double FACTOR_TB_2_B = 1024.0 * 1024.0 * 1024.0 * 1024.0;
inline constexpr double FACTOR_B_2_TB = 1.0 / FACTOR_TB_2_B;

}  // namespace mv::geo
