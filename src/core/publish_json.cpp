/*
 * Makes values fit for JSON publishing by rewriting them recursively in place. Non-finite doubles
 * become null. Byte strings and numeric arrays become Base64 text behind a prefix naming the
 * element kind, and arrays of other shapes become null with a warning. encode_array splits 2-D
 * arrays into rows, and encode_row picks the prefix for each element type.
 */
#include "core/publish_json.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/json.hpp"
#include "core/syslog.hpp"

namespace mv {

// The Base64 payloads are the arrays' raw bytes, which must be little-endian.
static_assert(std::endian::native == std::endian::little, "array encoding assumes a little-endian host");

namespace {

Value prefixed_base64(const char* prefix, const std::uint8_t* p, std::size_t n) {
  std::string out(prefix);
  out += base64_encode(p, n);
  return out;
}

// Integer kinds without their own prefix are converted element by element to int32. memcpy reads
// elements that may be unaligned, and values beyond the int32 range wrap: uint32 4294967295
// becomes -1.
template <typename T> Value as_int32_base64(const std::uint8_t* p, std::size_t n) {
  std::vector<std::int32_t> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    T x;
    std::memcpy(&x, p + i * sizeof(T), sizeof(T));
    v[i] = static_cast<std::int32_t>(x);
  }
  return prefixed_base64("BASE64I", reinterpret_cast<const std::uint8_t*>(v.data()), n * sizeof(std::int32_t));
}

// n elements of kind t starting at p.
Value encode_row(ElemType t, const std::uint8_t* p, std::size_t n) {
  // The row length in bytes; 3 float64 elements give 24 bytes.
  const std::size_t nbytes = n * elem_size(t);
  switch (t) {
    case ElemType::F64: return prefixed_base64("BASE64D", p, nbytes);
    case ElemType::F32: return prefixed_base64("BASE64F", p, nbytes);
    case ElemType::I8: return prefixed_base64("BASE64B", p, nbytes);
    case ElemType::I64: return prefixed_base64("BASE64L", p, nbytes);
    case ElemType::I32: return prefixed_base64("BASE64I", p, nbytes);
    case ElemType::I16: return as_int32_base64<std::int16_t>(p, n);
    case ElemType::U8: return as_int32_base64<std::uint8_t>(p, n);
    case ElemType::U16: return as_int32_base64<std::uint16_t>(p, n);
    case ElemType::U32: return as_int32_base64<std::uint32_t>(p, n);
    case ElemType::U64: return as_int32_base64<std::uint64_t>(p, n);
    case ElemType::Bool: {
      List out;
      out.reserve(n);
      // Bool arrays become a plain list: each nonzero byte is true.
      for (std::size_t i = 0; i < n; ++i) out.emplace_back(p[i] != 0);
      return out;
    }
  }
  // Reached only for an element type outside the cases above.
  return nullptr;
}

std::string shape_text(const std::vector<std::size_t>& shape) {
  // A 1-D shape keeps a trailing comma, as in "(5,)"; {2,3} prints "(2, 3)".
  if (shape.size() == 1) return fmt::format("({},)", shape[0]);
  return fmt::format("({})", fmt::join(shape, ", "));
}

Value encode_array(const NumArray& a) {
  const std::size_t esize = elem_size(a.type);
  const std::size_t n = a.size();
  // The byte buffer must hold exactly size times element size; a 2x3 int16 array needs 12 bytes.
  const bool whole = a.bytes.size() == n * esize;
  if (whole && a.ndim() == 1 && a.shape[0] == n) return encode_row(a.type, a.bytes.data(), n);
  if (whole && a.ndim() == 2 && a.shape[0] * a.shape[1] == n) {
    const std::size_t rows = a.shape[0], cols = a.shape[1];
    List out;
    out.reserve(rows);
    // Row r starts r*cols*esize bytes in; row 1 of a 2x3 float64 array starts at byte 24.
    for (std::size_t r = 0; r < rows; ++r) out.push_back(encode_row(a.type, a.bytes.data() + r * cols * esize, cols));
    return out;
  }
  // 0-D, 3-D and inconsistent arrays end here.
  LogW(fmt::format("fix data - ndarray with shape {} not supported", shape_text(a.shape)));
  return nullptr;
}

}  // namespace

void fix_data_publish_to_json_inplace(Value& data) {
  switch (data.kind()) {
    case Value::Kind::Double:
      // JSON has no form for NaN or infinity.
      if (!std::isfinite(data.as_double())) data = nullptr;
      break;
    case Value::Kind::Dict:
      for (auto& e : data.as_dict()) fix_data_publish_to_json_inplace(e.second);
      break;
    case Value::Kind::List:
      for (auto& e : data.as_list()) fix_data_publish_to_json_inplace(e);
      break;
    case Value::Kind::Bytes: {
      const Bytes& b = data.as_bytes();
      // Byte strings use the same "BASE64B" prefix as int8 arrays.
      data = prefixed_base64("BASE64B", b.data(), b.size());
      break;
    }
    case Value::Kind::Array: data = encode_array(data.as_array()); break;
    case Value::Kind::Null:
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::String: break;
  }
}

Value fix_data_publish_to_json(Value data) {
  fix_data_publish_to_json_inplace(data);
  return data;
}

}  // namespace mv
