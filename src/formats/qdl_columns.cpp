/*
 * Builds typed columns one cell at a time. push picks a column's form from its first cell through
 * start, and moves earlier values into a wider store through to_real or to_mixed when a later cell
 * does not fit. finish moves the store of the current form into a Type_Trace. QdlGroupBuilder
 * gives every column the same size hint and puts the time column ahead of the value columns.
 */
#include "formats/qdl_columns.hpp"

#include <cstdint>
#include <limits>

namespace mv::formats {

// Only the vector of the chosen form gets the hint; the others stay empty until a widening step.
void QdlColumn::start(Form f) {
  form_ = f;
  switch (f) {
    case Form::Int: i_.reserve(hint_); break;
    case Form::Real: d_.reserve(hint_); break;
    case Form::Text: s_.reserve(hint_); break;
    case Form::Mixed: m_.reserve(hint_); break;
    case Form::Empty: break;
  }
}

void QdlColumn::to_real() {
  // The + 1 leaves room for the real that triggered the widening.
  d_.reserve(std::max(hint_, i_.size() + 1));
  d_.assign(i_.begin(), i_.end());
  i_ = {};
  form_ = Form::Real;
}

void QdlColumn::to_mixed() {
  // Only the vector of the current form holds values, so the earlier samples keep their order.
  m_.reserve(std::max(hint_, i_.size() + d_.size() + s_.size() + 1));
  for (auto v : i_) m_.emplace_back(v);
  for (auto v : d_) m_.emplace_back(v);
  for (auto& v : s_) m_.emplace_back(std::move(v));
  i_ = {};
  d_ = {};
  s_ = {};
  form_ = Form::Mixed;
}

void QdlColumn::push(const QdlCell& c) {
  // A 64-bit unsigned above the signed range is kept as a real.
  const bool whole =
      c.kind == QdlCell::Kind::Int || (c.kind == QdlCell::Kind::UInt && c.u <= static_cast<std::uint64_t>(INT64_MAX));
  const bool number = c.is_number();
  if (form_ == Form::Empty)
    start(whole ? Form::Int : number ? Form::Real : c.kind == QdlCell::Kind::Text ? Form::Text : Form::Mixed);
  switch (form_) {
    case Form::Int:
      if (whole) {
        i_.push_back(c.kind == QdlCell::Kind::Int ? c.i : static_cast<std::int64_t>(c.u));
        return;
      }
      if (number) {
        to_real();
        d_.push_back(c.as_double());
        return;
      }
      break;
    case Form::Real:
      if (number) {
        d_.push_back(c.as_double());
        return;
      }
      break;
    case Form::Text:
      if (c.kind == QdlCell::Kind::Text) {
        s_.push_back(qdl_text(c.raw));
        return;
      }
      break;
    case Form::Mixed:
    case Form::Empty: break;
  }
  // A cell that fits none of the cases above turns the column into Mixed. Example: ints 1 and 2,
  // then text "a", give the Values 1, 2, "a".
  if (form_ != Form::Mixed) to_mixed();
  m_.push_back(qdl_cell_value(c));
}

mv::data::Type_Trace QdlColumn::finish() {
  switch (form_) {
    case Form::Int: return mv::data::Type_Trace(std::move(i_));
    case Form::Real: return mv::data::Type_Trace(std::move(d_));
    case Form::Text: return mv::data::Type_Trace(std::move(s_));
    case Form::Mixed: return mv::data::Type_Trace(std::move(m_));
    case Form::Empty: break;
  }
  // A column with no cells yields a default Type_Trace.
  return mv::data::Type_Trace();
}

QdlGroupBuilder::QdlGroupBuilder(std::string name, std::size_t n_values, std::size_t hint)
    : name_(std::move(name)), cols_(n_values) {
  time_.reserve(hint);
  for (auto& c : cols_) c.reserve_hint(hint);
}

std::vector<mv::data::Type_Trace> QdlGroupBuilder::finish() {
  std::vector<mv::data::Type_Trace> out;
  out.reserve(cols_.size() + 1);
  // The time trace comes first, followed by the value columns in the order of their sample
  // positions.
  out.emplace_back(std::move(time_));
  for (auto& c : cols_) out.push_back(c.finish());
  return out;
}

}  // namespace mv::formats
