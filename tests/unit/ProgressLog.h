// Records every progress report, in order.
#pragma once

#include <vector>

#include "engine/Transform.h"

class TProgressLog : public TProgress {
 public:
  void Report(int percent, int kind) override {
    Percents.push_back(percent);
    Kinds.push_back(kind);
  }
  std::vector<int> Percents;
  std::vector<int> Kinds;
};
