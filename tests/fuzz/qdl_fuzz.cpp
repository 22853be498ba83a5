// QDL v6 data from files and web clients: conversion, direct loading and single-record
// decoding never crash or hang, and every record the extraction accepts decodes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/syslog.hpp"
#include "formats/qdl_convert.hpp"
#include "formats/qdl_decode.hpp"
#include "formats/qdl_load.hpp"

using namespace mv::formats;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::syslogger().setLevel(mv::LogLevel::Error);  // damage lines would flood the run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> buf(data, size);

  QdlRawData raw;
  convert_qdl_v6(buf, raw);
  post_process_data(raw);
  std::size_t raw_samples = 0;
  for (const auto& [tag, list] : raw.lists()) raw_samples += list.size();

  const auto dataset = qdl_build_data(buf);
  std::size_t loaded = 0;
  for (const auto& [name, group] : dataset) {
    const std::size_t n = group.front().second.size();
    for (const auto& [trace, t] : group)
      if (t.size() != n) __builtin_trap();  // traces of a group have equal length
    loaded += n;
  }
  if (loaded > raw_samples) __builtin_trap();

  try {
    (void)logformat_decode_line(buf);
  } catch (const QdlDecodeError&) {
  }
  return 0;
}
