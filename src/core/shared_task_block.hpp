// Shared-memory block of a task worker's process variant: state, progress and result written by
// the child, read by the parent while the child runs. A sequence counter makes reads consistent
// without a lock that a crashing child could leave taken.
#pragma once

#include <memory>
#include <string>

#include "core/value.hpp"

namespace mv {

class SharedTaskBlock {
 public:
  // Creates a new block (parent side); throws std::runtime_error on failure.
  static std::unique_ptr<SharedTaskBlock> create();
  // Maps an existing block by name (child side); nullptr when it does not exist.
  static std::unique_ptr<SharedTaskBlock> open(const std::string& name);
  ~SharedTaskBlock();

  const std::string& name() const { return name_; }

  void write(const std::string& state, double progress, const Value& result);
  // False (values untouched) when no consistent snapshot could be had.
  bool read(std::string& state, double& progress, Value& result) const;

 private:
  struct Layout;
  SharedTaskBlock(std::string name, Layout* mem, bool owner) : name_(std::move(name)), mem_(mem), owner_(owner) {}
  std::string name_;
  Layout* mem_;
  bool owner_;
};

}  // namespace mv
