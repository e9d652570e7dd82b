#include "base/RunState.h"

ProcessState& Process() {
  static ProcessState state;
  return state;
}
