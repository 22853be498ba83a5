# Helpers that keep each layer's CMake file to a few lines.
#
# mv_add_layer(NAME DEPS dep...)  builds src/NAME/*.cpp into the static library mv_NAME.
# Sources are globbed so a new file needs no CMake edit; the DEPS list fixes the layer order.
function(mv_add_layer name)
  cmake_parse_arguments(L "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    # A layer that has only headers so far still yields a library to link.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/mv_${name}_empty.cpp "")
    set(_srcs ${CMAKE_CURRENT_BINARY_DIR}/mv_${name}_empty.cpp)
  endif()
  add_library(mv_${name} STATIC ${_srcs})
  target_include_directories(mv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(_deps)
  foreach(d IN LISTS L_DEPS)
    list(APPEND _deps mv_${d})
  endforeach()
  target_link_libraries(mv_${name} PUBLIC ${_deps} ${L_LIBS})
endfunction()

# mv_add_unit_tests(LAYER) builds tests/unit/LAYER/*.cpp into mv_test_LAYER, labelled LAYER.
function(mv_add_unit_tests layer)
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/${layer}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(mv_test_${layer} ${_srcs})
  target_link_libraries(mv_test_${layer} PRIVATE mv_${layer} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(mv_test_${layer} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Fixtures are found through this path, not __FILE__ (a compiler cache may make that relative).
  target_compile_definitions(mv_test_${layer} PRIVATE MV_TESTS_DIR="${PROJECT_SOURCE_DIR}/tests")
  gtest_discover_tests(mv_test_${layer}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${layer}
    EXTRA_ARGS --gtest_brief=1)
endfunction()

# mv_soname(VAR LIBNAME) sets VAR to the SONAME of the shared library LIBNAME (e.g. "zip" ->
# "libzip.so.4"), for libraries the program opens on first use instead of linking them.
function(mv_soname var libname)
  find_library(_mv_lib_${libname} NAMES ${libname} REQUIRED)
  file(REAL_PATH ${_mv_lib_${libname}} _real)
  find_program(_mv_objdump objdump REQUIRED)
  execute_process(COMMAND ${_mv_objdump} -p ${_real} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  string(REGEX MATCH "SONAME[ \t]+([^ \t\r\n]+)" _m "${_out}")
  if(NOT _rc EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "cannot read the SONAME of ${_real}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
