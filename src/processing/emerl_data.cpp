#include "processing/emerl.hpp"

namespace mv::processing {

// Order matters: the current fix runs before the battery integration that reads the current.
void Process_eMerl_Data(data::Type_Data& Data, store::Type_Meta& meta) {
  Process_SilixconDMC(Data, meta);
  Process_eMerl_FixCurrentOverflow(Data, meta);
  Proces_eMerl_Battery(Data, meta);
  Process_MotorMap(Data, meta);
}

}  // namespace mv::processing
