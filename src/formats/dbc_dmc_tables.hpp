// Tables of the DMC motor controllers: limit and status bits, parameter identifiers with
// their paths and value types, and the user-interface settings of six parameters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mv::formats::Defines_Silixcon {

// Pairs a flag name with its bit index within a status word.
struct BitName {
  std::string_view name;
  int bit;
};

// Each entry's bit equals its index in the array, 0 to 15.
inline constexpr std::array<BitName, 16> DRIVER_LIMIT_BIT_LOOKUP = {{
    {"IBPOS", 0},
    {"IBNEG", 1},
    {"UBMIN", 2},
    {"UBMAX", 3},
    {"PPOS", 4},
    {"PNEG", 5},
    {"RPOS", 6},
    {"RNEG", 7},
    {"MOTORTEMP", 8},
    {"MRES", 9},
    {"BTEMP", 10},
    {"BCELL", 11},
    {"CSR", 12},
    {"EXT", 13},
    {"IMULT", 14},
    {"UMLT", 15},
}};
// Bit index 15, the same bit as the last entry of DRIVER_LIMIT_BIT_LOOKUP.
inline constexpr int DRIVER_LIMIT_UMULT = 15;
// Each entry's bit equals its index in the array, 0 to 7.
inline constexpr std::array<BitName, 8> DRIVER_STATUS_BIT_LOOKUP = {{
    {"OVERCURR", 0},
    {"UNDERVOLT", 1},
    {"OVERTEMP", 2},
    {"OVERVOLT", 3},
    {"SENSOR", 4},
    {"TEMP", 5},
    {"RESERVED", 6},
    {"SPEED", 7},
}};

// One byte per kind; each parameter entry is tagged with one of the two.
enum class ParamType : std::uint8_t { Decimal, Whole };
// id is the number searched by find_parameter, and path is its name, either bare or
// slash-separated.
struct Parameter {
  int id;
  std::string_view path;
  ParamType type;
};

// The declared size equals the listed entries: one more fails to compile, and one fewer would
// leave a zeroed entry with id 0 and an empty path that find_parameter(0) would return. The five
// map blocks start 16 ids apart (4097, 4113, 4129, 4145, 4161), each with 8 consecutive ids.
inline constexpr std::array<Parameter, 119> SILIXCON_PARAMETER_LOOKUP = {{
    {1, "rref", ParamType::Decimal},
    {2, "pref", ParamType::Decimal},
    {3, "iref", ParamType::Decimal},
    {4, "uref", ParamType::Decimal},
    {5, "irefr", ParamType::Decimal},
    {6, "prest", ParamType::Whole},
    {7, "vcf", ParamType::Whole},
    {8, "ipeak", ParamType::Decimal},
    {9, "kf", ParamType::Decimal},
    {10, "kr", ParamType::Decimal},
    {15, "/supply/pchg1", ParamType::Decimal},
    {16, "/supply/pchg2", ParamType::Decimal},
    {17, "/supply/pchgtim", ParamType::Whole},
    {21, "/dac/fwc", ParamType::Decimal},
    {22, "/dac/fwm", ParamType::Decimal},
    {23, "/dac/fwr", ParamType::Decimal},
    {24, "/dac/fwd", ParamType::Decimal},
    {25, "/dac/dxc", ParamType::Decimal},
    {26, "/dac/mtk", ParamType::Decimal},
    {27, "/dac/tcc", ParamType::Decimal},
    {28, "/dac/tdg", ParamType::Decimal},
    {29, "/dac/tqf", ParamType::Decimal},
    {30, "/rest/omega", ParamType::Decimal},
    {31, "/rest/hinv", ParamType::Whole},
    {32, "/rest/hvar", ParamType::Whole},
    {33, "/rest/roff1", ParamType::Decimal},
    {34, "/rest/roff2", ParamType::Decimal},
    {35, "/rest/rpole", ParamType::Decimal},
    {36, "/rest/rangle", ParamType::Decimal},
    {37, "/rest/esk", ParamType::Decimal},
    {38, "/rest/eak", ParamType::Decimal},
    {39, "/rest/eca", ParamType::Decimal},
    {40, "/rest/ect", ParamType::Decimal},
    {41, "/rest/edc", ParamType::Decimal},
    {45, "/rest/assl", ParamType::Decimal},
    {46, "/rest/assh", ParamType::Decimal},
    {50, "/motor/pp", ParamType::Whole},
    {51, "/motor/psi", ParamType::Decimal},
    {52, "/motor/Rt", ParamType::Decimal},
    {53, "/motor/Ld", ParamType::Decimal},
    {54, "/motor/Lq", ParamType::Decimal},
    {55, "/motor/Dp", ParamType::Decimal},
    {56, "/motor/Dt", ParamType::Decimal},
    {57, "/motor/Da", ParamType::Decimal},
    {58, "/motor/Dc", ParamType::Decimal},
    {60, "/limiter/mctim", ParamType::Whole},
    {61, "/limiter/mcflags", ParamType::Whole},
    {62, "/limiter/ccdamp", ParamType::Decimal},
    {63, "/limiter/ccgain", ParamType::Decimal},
    {70, "/limiter/ibpos", ParamType::Decimal},
    {71, "/limiter/ibneg", ParamType::Decimal},
    {72, "/limiter/ibgain", ParamType::Decimal},
    {73, "/limiter/ubmax", ParamType::Decimal},
    {74, "/limiter/ubmin", ParamType::Decimal},
    {75, "/limiter/ubgain", ParamType::Decimal},
    {80, "/limiter/ppos", ParamType::Decimal},
    {81, "/limiter/pneg", ParamType::Decimal},
    {82, "/limiter/pgain", ParamType::Decimal},
    {90, "/limiter/rpos", ParamType::Decimal},
    {91, "/limiter/rneg", ParamType::Decimal},
    {92, "/limiter/rdec", ParamType::Decimal},
    {93, "/limiter/rgain", ParamType::Decimal},
    {100, "/limiter/mtemplo", ParamType::Decimal},
    {101, "/limiter/mtemphi", ParamType::Decimal},
    {102, "/limiter/mtempgain", ParamType::Decimal},
    {106, "/limiter/mreslo", ParamType::Decimal},
    {107, "/limiter/mreshi", ParamType::Decimal},
    {108, "/limiter/mresgain", ParamType::Decimal},
    {110, "/limiter/btempmaxhi", ParamType::Decimal},
    {111, "/limiter/btempmaxlo", ParamType::Decimal},
    {112, "/limiter/btempminlo", ParamType::Decimal},
    {113, "/limiter/btempminhi", ParamType::Decimal},
    {115, "/limiter/bcellmin", ParamType::Decimal},
    {116, "/limiter/bcellmax", ParamType::Decimal},
    {117, "/limiter/bcellgain", ParamType::Decimal},
    {4097, "/maps/map0/kph", ParamType::Decimal},
    {4098, "/maps/map0/pwr", ParamType::Decimal},
    {4099, "/maps/map0/trqlvl", ParamType::Decimal},
    {4100, "/maps/map0/accvlv", ParamType::Decimal},
    {4101, "/maps/map0/paslvl", ParamType::Decimal},
    {4102, "/maps/map0/pastrq", ParamType::Decimal},
    {4103, "/maps/map0/comlvl", ParamType::Decimal},
    {4104, "/maps/map0/sbrakelvl", ParamType::Decimal},
    {4113, "/maps/map1/kph", ParamType::Decimal},
    {4114, "/maps/map1/pwr", ParamType::Decimal},
    {4115, "/maps/map1/trqlvl", ParamType::Decimal},
    {4116, "/maps/map1/accvlv", ParamType::Decimal},
    {4117, "/maps/map1/paslvl", ParamType::Decimal},
    {4118, "/maps/map1/pastrq", ParamType::Decimal},
    {4119, "/maps/map1/comlvl", ParamType::Decimal},
    {4120, "/maps/map1/sbrakelvl", ParamType::Decimal},
    {4129, "/maps/map2/kph", ParamType::Decimal},
    {4130, "/maps/map2/pwr", ParamType::Decimal},
    {4131, "/maps/map2/trqlvl", ParamType::Decimal},
    {4132, "/maps/map2/accvlv", ParamType::Decimal},
    {4133, "/maps/map2/paslvl", ParamType::Decimal},
    {4134, "/maps/map2/pastrq", ParamType::Decimal},
    {4135, "/maps/map2/comlvl", ParamType::Decimal},
    {4136, "/maps/map2/sbrakelvl", ParamType::Decimal},
    {4145, "/maps/map3/kph", ParamType::Decimal},
    {4146, "/maps/map3/pwr", ParamType::Decimal},
    {4147, "/maps/map3/trqlvl", ParamType::Decimal},
    {4148, "/maps/map3/accvlv", ParamType::Decimal},
    {4149, "/maps/map3/paslvl", ParamType::Decimal},
    {4150, "/maps/map3/pastrq", ParamType::Decimal},
    {4151, "/maps/map3/comlvl", ParamType::Decimal},
    {4152, "/maps/map3/sbrakelvl", ParamType::Decimal},
    {4161, "/maps/revmap/kph", ParamType::Decimal},
    {4162, "/maps/revmap/pwr", ParamType::Decimal},
    {4163, "/maps/revmap/trqlvl", ParamType::Decimal},
    {4164, "/maps/revmap/accvlv", ParamType::Decimal},
    {4165, "/maps/revmap/paslvl", ParamType::Decimal},
    {4166, "/maps/revmap/pastrq", ParamType::Decimal},
    {4167, "/maps/revmap/comlvl", ParamType::Decimal},
    {4168, "/maps/revmap/sbrakelvl", ParamType::Decimal},
    {4337, "/maps/kphlimit", ParamType::Decimal},
    {4338, "/maps/kwrlimit", ParamType::Decimal},
    {4339, "/maps/restmapcnt", ParamType::Whole},
    {4340, "/maps/mapcnt", ParamType::Whole},
}};

// Setting limits for one parameter, keyed by the same id as SILIXCON_PARAMETER_LOOKUP.
struct ParamUi {
  int id;
  std::string_view label;
  std::string_view unit;
  double min;
  // In every row the default lies between min and max, for example 100 within 50 to 700 for id 8.
  double max;
  double def;
};
// All six ids (8, 3, 70, 71, 74, 73) are in SILIXCON_PARAMETER_LOOKUP with ParamType::Decimal.
inline constexpr std::array<ParamUi, 6> SILIXCON_PARAM_UI_CONFIG = {{
    {8, "Peak Current", "A", 50, 700, 100},
    {3, "Reference Current", "A", 30, 300, 60},
    {70, "Battery Current Limit (pos)", "A", 30, 700, 60},
    {71, "Battery Current Limit (neg)", "A", -300, 0, -10},
    {74, "Battery Voltage Limit (lower)", "V", 16.0, 420, 48},
    {73, "Battery Voltage Limit (upper)", "V", 33.6, 420, 68},
}};

// The parameter of an identifier, nullptr for unknown identifiers.
inline const Parameter* find_parameter(int id) {
  // A linear search over the table; ids are unique, so the first match is the only one.
  for (const Parameter& p : SILIXCON_PARAMETER_LOOKUP)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace mv::formats::Defines_Silixcon
