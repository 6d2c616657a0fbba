#pragma once
#include <QString>

#include <functional>

class SourceModels;

// The start-up restore of the stored figures: one read of the store (storePath may
// throw: no usable folder) into every source's model and the twelve calculations
// from it.
void RestoreStoredRates(SourceModels &models, const std::function<QString()> &storePath);
