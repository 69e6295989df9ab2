// One plugin instance as the host protocol sees it: the host state it keeps (viewport, time,
// tempo, bar phase, host identity) and one virtual operation per host call that addresses
// an instance. Results are ffgl::kSuccess or ffgl::kFail.
#pragma once

#include "ffgl/Abi.h"
#include "ffgl/CFFGLPluginManager.h"

#include <string>

class CFFGLPlugin : public CFFGLPluginManager {
public:
    CFFGLPlugin() = default;

    virtual uint32_t InitGL(const ffgl::Viewport& viewport);
    virtual uint32_t DeInitGL();
    // The current value as display text (at most 16 characters); null for text parameters
    // and bad indices. The pointer stays valid until the next call.
    virtual const char* GetParameterDisplay(uint32_t index);
    virtual uint32_t SetFloatParameter(uint32_t index, float value);
    virtual uint32_t SetTextParameter(uint32_t index, const char* text);
    virtual float GetFloatParameter(uint32_t index);
    // Null for parameters that hold no text and for bad indices.
    virtual const char* GetTextParameter(uint32_t index);
    virtual uint32_t ProcessOpenGL(const ffgl::ProcessOpenGLStruct& gl);
    virtual uint32_t SetTime(double time);
    virtual uint32_t SetBeatInfo(float bpm, float barPhase);
    virtual uint32_t SetHostInfo(const char* name, const char* version);
    virtual uint32_t SetSampleRate(uint32_t sampleRate);
    // Fills the query with the pending parameter events; this plugin never raises any.
    virtual uint32_t GetParamEvents(ffgl::ParamEventsQuery& query);
    virtual uint32_t GetInputStatus(uint32_t input);
    virtual uint32_t GetThumbnail(ffgl::Thumbnail& thumbnail);
    virtual uint32_t Connect();
    virtual uint32_t Disconnect();
    virtual uint32_t Resize(const ffgl::Viewport& viewport);

    const ffgl::Viewport& GetViewport() const { return viewport_; }
    double GetHostTime() const { return hostTime_; }
    float GetBpm() const { return bpm_; }
    float GetBarPhase() const { return barPhase_; }
    const std::string& GetHostName() const { return hostName_; }
    const std::string& GetHostVersion() const { return hostVersion_; }
    uint32_t GetSampleRate() const { return sampleRate_; }
    bool IsConnected() const { return connected_; }

protected:
    void SetViewport(const ffgl::Viewport& viewport) { viewport_ = viewport; }

private:
    ffgl::Viewport viewport_ = {0, 0, 0, 0};
    double hostTime_ = 0.0;
    float bpm_ = 120.0f;
    float barPhase_ = 0.0f;
    std::string hostName_;
    std::string hostVersion_;
    uint32_t sampleRate_ = 0;
    bool connected_ = false;
    char display_[17] = {};
};
