// Bookkeeping every plugin instance shares with the host protocol: the parameter list in host
// order and the input-frame counts, and the capability answers derived from them.
#pragma once

#include "ffgl/Param.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFFGLPluginManager {
public:
    CFFGLPluginManager() = default;
    virtual ~CFFGLPluginManager() = default;
    CFFGLPluginManager(const CFFGLPluginManager&) = delete;
    CFFGLPluginManager& operator=(const CFFGLPluginManager&) = delete;

    uint32_t GetNumParams() const { return static_cast<uint32_t>(params_.size()); }
    // The parameter at a host index; null when the index is out of range.
    ffglqs::Param* GetParam(uint32_t index) const;
    const std::vector<std::shared_ptr<ffglqs::Param>>& GetParams() const { return params_; }

    uint32_t GetMinInputs() const { return minInputs_; }
    uint32_t GetMaxInputs() const { return maxInputs_; }
    // Answer to a capability query: host time is accepted, the input counts are reported,
    // top-left texture orientation and every unknown capability are declined.
    uint32_t GetPluginCaps(uint32_t capability) const;

protected:
    void SetMinInputs(uint32_t count) { minInputs_ = count; }
    void SetMaxInputs(uint32_t count) { maxInputs_ = count; }
    // Appends a parameter; its position is its host index for the instance's whole life.
    void AddParamToList(std::shared_ptr<ffglqs::Param> param) { params_.push_back(std::move(param)); }

private:
    std::vector<std::shared_ptr<ffglqs::Param>> params_;
    uint32_t minInputs_ = 0;
    uint32_t maxInputs_ = 0;
};
