/*
 * Pins the channel vocabulary: the exact text of trace and group names, including irregular
 * spellings and aliases, names formed from a base and suffixes, the unit table and its size, and
 * the lookups that turn numeric sub-identifiers into names, with their fallbacks.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/channel_vocabulary.hpp"

using namespace mv::data;

TEST(Vocabulary, IrregularNames) {
  // Spellings are pinned exactly as the constants hold them, so none of these strings may be
  // normalised.
  EXPECT_EQ(TRACE_NAV_G_HOR_CONF_X, "g_hor__confx");
  EXPECT_EQ(TRACE_NAV_G_HOR_CONF_Y, "g_hor_conf_y");
  EXPECT_EQ(TRACE_NAV_V_HOR_REF_X, "v_hor_ref_x");
  EXPECT_EQ(TRACE_NAV_P_GEO_CONF_Z, "p_geo_conf_z");
  EXPECT_EQ(TRACE_POSI_ANGLE_SIGN, "Angle Sign");
  EXPECT_EQ(GROUP_QAUDRO, "Quadro");
  EXPECT_EQ(GROUP_DEBUG_W, "DEBUG_W0");
  EXPECT_EQ(GROUP_DEBUG_w, "DEBUG_W1");
  // These constants are aliases and must stay equal to their partner.
  EXPECT_EQ(TRACE_LEN, TRACE_LENGTH);
  EXPECT_EQ(TRACE_VALUE, TRACE_DEBUG_VALUE);
  EXPECT_EQ(GROUP_ALTITUDE, TRACE_ALTITUDE);
}

TEST(Vocabulary, FormedNamesFollowTheSuffixRule) {
  EXPECT_EQ(TRACE_ACCEL_X_BOD_REF, "AccelX_bod_ref");
  EXPECT_EQ(TRACE_POSI_LAT_GEO_REF, "Posi_lat_geo_ref");
  EXPECT_EQ(TRACE_ACCEL_Z_CORRECTED_SLOPE, "AccelZ_corrected_slope");
  EXPECT_EQ(TRACE_MAG_Y_NORM, "MagY_normalized");
  EXPECT_EQ(TRACE_ORIENTATION_Z_DEG, "Orientation_Z_deg");
  EXPECT_EQ(TRACE_HEADING_DEG, "Heading_Deg") << "explicit value, not formed";
  EXPECT_EQ(std::string(TRACE_GYRO_X) + std::string(TRACE_POSTFIX_COD_HOR) + std::string(TRACE_POSTFIX_REF),
            TRACE_GYRO_X_HOR_REF);
}

TEST(Vocabulary, Units) {
  // The unit comes from the table entry, not from the name's suffix; an empty string and nullopt
  // are distinct results.
  EXPECT_EQ(trace_unit(TRACE_SIDE_SLIP_ANGLE_DEG), "rad");
  EXPECT_EQ(trace_unit(TRACE_TIME_MINUTES), "m");
  EXPECT_EQ(trace_unit(TRACE_ACCEL_X_BOD_REF), "m/s²");
  EXPECT_EQ(trace_unit(TRACE_HHMMSS), "");
  EXPECT_EQ(trace_unit(TRACE_NAV_P_GEO_X), "°");
  EXPECT_EQ(trace_unit(TRACE_POSI_ANGLE_SIGN), std::nullopt);
  // Every name in the table is listed once.
  std::set<std::string_view> names;
  for (const auto& [name, unit] : TRACE_TO_UNITS()) EXPECT_TRUE(names.insert(name).second) << name;
  // The count must change whenever an entry is added to or removed from the table.
  EXPECT_EQ(names.size(), 291u);
}

TEST(Vocabulary, SubIdentifierLookups) {
  // Known ids map to fixed names; unknown ones fall back to a name that spells out the number, as
  // with Misc_42, Sensor_1X_20 and DEBUG_MODULE_DT_ID27.
  EXPECT_EQ(misc_group_name(TAG_MISC_ID_ESC2_APP), "APP_FL");
  EXPECT_EQ(misc_group_name(42), "Misc_42");
  EXPECT_EQ(sensor_1x_group_name(TAG_SENSOR_ID_GPS_SAT_COUNT), "GPS_Satellite_Count");
  EXPECT_EQ(sensor_1x_group_name(7), "Temperature7");
  EXPECT_EQ(sensor_1x_group_name(20), "Sensor_1X_20");
  const auto s2 = sensor_2x_names(TAG_SENSOR_2X_ID_TEMPHUMIP0);
  ASSERT_TRUE(s2);
  EXPECT_EQ(s2->group, "TempHumid");
  EXPECT_EQ(s2->traces[1], "Humidity");
  EXPECT_EQ(sensor_3x_names(TAG_SENSOR_3X_ID_GYRO_BIAS)->traces[2], "BiasZ");
  EXPECT_FALSE(sensor_2x_names(9));
  EXPECT_EQ(nav_trace_name(TAG_NAV_ID_V_HOR_REF, 0), std::string(TRACE_NAV_V_HOR_REF_X));
  EXPECT_EQ(id_name(GROUP_NAV_ID_NAME_LOOKUP, TAG_NAV_ID_V_HOR_REF_AUX_CONF), "v_hor_ref_aux_conf");
  EXPECT_EQ(id_name(GROUP_QUADRO_ID_NAME_LOOKUP, 8), "pid_r_out_d");
  EXPECT_FALSE(id_name(GROUP_QUADRO_ID_NAME_LOOKUP, 7));
  EXPECT_EQ(debug_module_group_name(GROUP_DEBUG_MODULE_DT, DEBUG_MODULE_ID_GPS), "DEBUG_MODULE_DT_GPS");
  EXPECT_EQ(debug_module_group_name(GROUP_DEBUG_MODULE_DT, DEBUG_MODULE_ID_NET), "DEBUG_MODULE_DT_ID27");
  EXPECT_EQ(debug_v_group_name('p'), "DEBUG_V_Position_Accuracy");
  EXPECT_EQ(debug_v_group_name('q'), "DEBUG_V_q");
  // These pin numeric ids and a bit offset; two string log ids share one value.
  EXPECT_EQ(TAG_META_ID_NAV_CALIB_GYRO_Z_OFFSET_TEMP, 37);
  EXPECT_EQ(TAG_META_ID_NAV_CALIB_ACCEL_X_SCALE, 23);
  EXPECT_EQ(TAG_STRING_LOG_ID_ELOG, TAG_STRING_LOG_ID_TXT);
  EXPECT_EQ(NAV_FLAGS_OFFSET_NAV_ENABLE_BACKWARDS, 5);
}
