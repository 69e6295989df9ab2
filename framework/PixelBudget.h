// Sizing of the optional history targets: keep the aspect, shrink to a pixel budget.
#pragma once

#include "framework/FieldGrid.h"

namespace fx {

constexpr int kMinBudgetedSide = 8;
constexpr double kHistoryPixelBudget = 1920.0 * 1080.0;

// (w, h), each at least 8, scaled down uniformly when w x h exceeds the budget.
GridSize BudgetedSize(int w, int h, double budget);

}  // namespace fx
