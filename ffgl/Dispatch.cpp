#include "ffgl/Dispatch.h"

#include "ffgl/CFFGLPlugin.h"
#include "ffgl/ParamFile.h"
#include "ffgl/ParamOption.h"
#include "ffgl/ParamRange.h"
#include "ffgl/PluginRegistry.h"
#include "ffgl/gl/GlewLoader.h"
#include "ffgl/gl/ScopedDrawState.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

namespace ffgl {
namespace {

// Process-wide protocol state. All host calls arrive on the host's render thread.
struct DispatchState {
    // Built by the factory on demand, never given GL; answers parameter queries without an instance.
    std::unique_ptr<CFFGLPlugin> prototype;
    // Handles given to the host, so a stale or foreign handle is refused instead of followed.
    std::unordered_set<CFFGLPlugin*> instances;
    LogFunc logCallback = nullptr;
};

DispatchState& State() {
    static DispatchState state;
    return state;
}

Mixed Fail() { return MixedFromU32(kFail); }
Mixed Value(uint32_t value) { return MixedFromU32(value); }
Mixed Text(const char* text) { return text ? MixedFromPtr(text) : Fail(); }

// A new instance from the registered factory (no GL); empty when there is none or it fails.
std::unique_ptr<CFFGLPlugin> CreateInstance() {
    const PluginFactory factory = RegisteredFactory();
    CFFGLPlugin* created = nullptr;
    if (!factory || factory(&created) != kSuccess) return nullptr;
    return std::unique_ptr<CFFGLPlugin>(created);
}

CFFGLPlugin* Prototype() {
    DispatchState& state = State();
    if (!state.prototype) state.prototype = CreateInstance();
    return state.prototype.get();
}

// The instance a call addresses, or null when the handle is not one this library gave out.
CFFGLPlugin* LiveInstance(void* handle) {
    auto* instance = static_cast<CFFGLPlugin*>(handle);
    return State().instances.count(instance) ? instance : nullptr;
}

// Queries that work with or without an instance: the instance's live data, else the prototype.
CFFGLPlugin* QueryTarget(void* handle) { return handle ? LiveInstance(handle) : Prototype(); }

ffglqs::Param* QueryParam(void* handle, uint32_t index) {
    CFFGLPlugin* target = QueryTarget(handle);
    return target ? target->GetParam(index) : nullptr;
}

// Hosts pass structures at any address, so one is copied in byte by byte and never read
// through a typed pointer; a null structure fails. Only calls that answer through the structure
// copy it back (a host may pass read-only memory to the others).
template <typename Struct, typename Call>
Mixed WithStruct(Mixed input, Call call) {
    if (!input.ptr) return Fail();
    Struct argument;
    std::memcpy(&argument, input.ptr, sizeof argument);
    return call(argument);
}

template <typename Struct, typename Call>
Mixed WithResultStruct(Mixed input, Call call) {
    if (!input.ptr) return Fail();
    Struct argument;
    std::memcpy(&argument, input.ptr, sizeof argument);
    const Mixed result = call(argument);
    std::memcpy(input.ptr, &argument, sizeof argument);
    return result;
}

// Host-owned buffers get at most maxToWrite characters and no terminator (the host zero-fills).
Mixed CopyToHostBuffer(const std::string& text, const StringBuffer& buffer) {
    if (!buffer.address || buffer.maxToWrite == 0) return Fail();
    std::memcpy(buffer.address, text.data(), std::min<size_t>(buffer.maxToWrite, text.size()));
    return Value(kSuccess);
}

void ApplyDefaults(CFFGLPlugin& instance) {
    for (uint32_t index = 0; index < instance.GetNumParams(); ++index) {
        const ffglqs::Param* param = instance.GetParam(index);
        if (const auto* text = dynamic_cast<const ffglqs::ParamText*>(param)) {
            instance.SetTextParameter(index, text->GetDefaultText().c_str());
        } else {
            instance.SetFloatParameter(index, param->GetDefaultValue());
        }
    }
}

// Frees what a throwing InitGL made; a second exception here is dropped, the call fails anyway.
void ReleaseAfterThrow(CFFGLPlugin& instance) {
    try {
        instance.DeInitGL();
    } catch (...) {
    }
}

Mixed Instantiate(const Viewport& viewport) {
    std::unique_ptr<CFFGLPlugin> instance = CreateInstance();
    if (!instance) return Fail();
    ApplyDefaults(*instance);
    // Registered before InitGL so that nothing can fail between a successful InitGL and the
    // handle reaching the host. InitGL releases whatever GL objects it made before it reports
    // a failure; when it throws instead, DeInitGL releases them.
    std::unordered_set<CFFGLPlugin*>& live = State().instances;
    live.insert(instance.get());
    bool ready = false;
    try {
        ready = InitGlewOnce() && [&] {
            const ScopedDrawState drawState;
            return instance->InitGL(viewport) == kSuccess;
        }();
    } catch (...) {
        ReleaseAfterThrow(*instance);
    }
    if (!ready) {
        live.erase(instance.get());
        return Fail();
    }
    return MixedFromPtr(instance.release());
}

Mixed Deinstantiate(CFFGLPlugin& instance) {
    State().instances.erase(&instance);
    const std::unique_ptr<CFFGLPlugin> owned(&instance);  // deleted even when DeInitGL throws
    instance.DeInitGL();
    return Value(kSuccess);
}

// The frame's texture records and the array of pointers to them may sit at any address too:
// the first kCopiedInputs are copied, as many as any effect here takes.
Mixed ProcessOpenGL(CFFGLPlugin& instance, const ProcessOpenGLStruct& host) {
    constexpr uint32_t kCopiedInputs = 4;
    TextureRecord records[kCopiedInputs] = {};
    TextureRecord* pointers[kCopiedInputs] = {};
    ProcessOpenGLStruct gl = host;
    gl.numInputTextures = std::min(host.numInputTextures, kCopiedInputs);
    if (host.inputTextures) {
        for (uint32_t i = 0; i < gl.numInputTextures; ++i) {
            std::memcpy(&pointers[i],
                        reinterpret_cast<const unsigned char*>(host.inputTextures) + i * sizeof pointers[i],
                        sizeof pointers[i]);
            if (!pointers[i]) continue;
            std::memcpy(&records[i], pointers[i], sizeof records[i]);
            pointers[i] = &records[i];
        }
        gl.inputTextures = pointers;
    }
    if (!instance.IsConnected()) instance.Connect();
    const ScopedDrawState drawState;
    return Value(instance.ProcessOpenGL(gl));
}

Mixed ParameterDefault(uint32_t index) {
    const ffglqs::Param* param = QueryParam(nullptr, index);
    if (!param) return Fail();
    if (const auto* text = dynamic_cast<const ffglqs::ParamText*>(param)) {
        return MixedFromPtr(text->GetDefaultText().c_str());
    }
    return MixedFromFloat(param->GetDefaultValue());
}

Mixed GetParameter(CFFGLPlugin& instance, uint32_t index) {
    const ffglqs::Param* param = instance.GetParam(index);
    if (!param) return Fail();
    if (param->HoldsText()) return Text(instance.GetTextParameter(index));
    return MixedFromFloat(instance.GetFloatParameter(index));
}

Mixed SetParameter(CFFGLPlugin& instance, const SetParameterStruct& set) {
    const ffglqs::Param* param = instance.GetParam(set.index);
    if (!param) return Fail();
    if (param->HoldsText()) {
        return Value(instance.SetTextParameter(set.index, static_cast<const char*>(set.value.ptr)));
    }
    return Value(instance.SetFloatParameter(set.index, FloatFromMixed(set.value)));
}

Mixed ElementCount(void* handle, uint32_t index) {
    const ffglqs::Param* param = QueryParam(handle, index);
    if (!param) return Fail();
    const auto* option = dynamic_cast<const ffglqs::ParamOption*>(param);
    return Value(option ? static_cast<uint32_t>(option->GetElements().size()) : 0);
}

const ffglqs::ParamOption* QueryOption(void* handle, const IndexPair& query) {
    const auto* option = dynamic_cast<const ffglqs::ParamOption*>(QueryParam(handle, query.param));
    return option && query.second < option->GetElements().size() ? option : nullptr;
}

Mixed ElementName(void* handle, const IndexPair& query) {
    const ffglqs::ParamOption* option = QueryOption(handle, query);
    return option ? MixedFromPtr(option->GetElements()[query.second].name.c_str()) : Fail();
}

// The host sets an option to the value it is told here: the element's position.
Mixed ElementValue(void* handle, const IndexPair& query) {
    return QueryOption(handle, query) ? MixedFromFloat(static_cast<float>(query.second)) : Fail();
}

Mixed Range(RangeQuery& query) {
    const ffglqs::Param* param = QueryParam(nullptr, query.index);
    if (!param) return Fail();
    const auto* range = dynamic_cast<const ffglqs::ParamRange*>(param);
    query.min = range ? range->GetRange().min : 0.0f;
    query.max = range ? range->GetRange().max : 1.0f;
    return Value(kSuccess);
}

Mixed FileExtensionCount(uint32_t index) {
    const ffglqs::Param* param = QueryParam(nullptr, index);
    if (!param) return Fail();
    const auto* file = dynamic_cast<const ffglqs::ParamFile*>(param);
    return Value(file ? static_cast<uint32_t>(file->GetExtensions().size()) : 0);
}

Mixed FileExtension(const IndexPair& query) {
    const auto* file = dynamic_cast<const ffglqs::ParamFile*>(QueryParam(nullptr, query.param));
    if (!file || query.second >= file->GetExtensions().size()) return Fail();
    return MixedFromPtr(file->GetExtensions()[query.second].c_str());
}

Mixed NoThumbnail(CFFGLPlugin* target, Thumbnail& query) {
    if (!target) return Fail();
    return Value(target->GetThumbnail(query));
}

// Answers that only need a valid parameter index (usage, visibility, separator count).
Mixed IfParamExists(void* handle, uint32_t index, uint32_t answer) {
    return QueryParam(handle, index) ? Value(answer) : Fail();
}

using ParamString = const std::string& (ffglqs::Param::*)() const;

// A parameter's group or display name, copied into the host's buffer.
Mixed ParameterString(void* handle, const GetStringStruct& query, ParamString field) {
    const ffglqs::Param* param = QueryParam(handle, query.index);
    return param ? CopyToHostBuffer((param->*field)(), query.buffer) : Fail();
}

// Calls that need neither an instance nor the parameter list.
bool DispatchGlobal(uint32_t code, Mixed input, Mixed& result) {
    switch (code) {
        case kGetInfo:
            result = MixedFromPtr(RegisteredInfo());
            break;
        case kGetExtendedInfo:
            result = MixedFromPtr(RegisteredExtendedInfo());
            break;
        case kInitialiseV2:
            result = Value(Prototype() ? kSuccess : kFail);
            break;
        case kDeinitialise:
            State().prototype.reset();
            result = Value(kSuccess);
            break;
        case kInstantiateGL:
            result = WithStruct<Viewport>(input, Instantiate);
            break;
        default:
            return false;
    }
    if (result.ptr == nullptr && (code == kGetInfo || code == kGetExtendedInfo)) result = Fail();
    return true;
}

// Parameter and capability queries, answered by the addressed instance or the prototype.
bool DispatchQuery(uint32_t code, Mixed input, void* handle, Mixed& result) {
    const uint32_t index = input.u32;
    CFFGLPlugin* target = QueryTarget(handle);
    switch (code) {
        case kGetNumParameters:
            result = target ? Value(target->GetNumParams()) : Fail();
            break;
        case kGetParameterName: {
            const ffglqs::Param* param = QueryParam(handle, index);
            result = param ? MixedFromPtr(param->GetName().c_str()) : Fail();
            break;
        }
        case kGetParameterDefault:
            result = ParameterDefault(index);
            break;
        case kGetParameterType: {
            const ffglqs::Param* param = QueryParam(handle, index);
            result = param ? Value(param->GetType()) : Fail();
            break;
        }
        case kGetPluginCaps:
            result = target ? Value(target->GetPluginCaps(index)) : Value(kFalse);
            break;
        case kGetNumElements:
            result = ElementCount(handle, index);
            break;
        case kGetParameterUsage:
            result = IfParamExists(handle, index, kUsageStandard);
            break;
        case kGetElementName:
            result = WithStruct<IndexPair>(input, [&](const IndexPair& query) { return ElementName(handle, query); });
            break;
        case kGetElementValue:
            result = WithStruct<IndexPair>(input, [&](const IndexPair& query) { return ElementValue(handle, query); });
            break;
        case kGetRange:
            result = WithResultStruct<RangeQuery>(input, Range);
            break;
        case kGetThumbnail:
            result = WithResultStruct<Thumbnail>(input, [&](Thumbnail& query) { return NoThumbnail(target, query); });
            break;
        case kGetNumFileExtensions:
            result = FileExtensionCount(index);
            break;
        case kGetFileExtension:
            result = WithStruct<IndexPair>(input, FileExtension);
            break;
        case kGetParameterVisibility:
            result = IfParamExists(handle, index, kTrue);
            break;
        case kGetNumElementSeparators:
            result = IfParamExists(handle, index, 0);
            break;
        case kGetSeparatorElementIndex:
            result = Fail();
            break;  // no option has separators
        case kGetParameterGroup:
            result = WithStruct<GetStringStruct>(input, [&](const GetStringStruct& query) {
                return ParameterString(handle, query, &ffglqs::Param::GetGroup);
            });
            break;
        case kGetParameterDisplayName:
            result = WithStruct<GetStringStruct>(input, [&](const GetStringStruct& query) {
                return ParameterString(handle, query, &ffglqs::Param::GetDisplayName);
            });
            break;
        default:
            return false;
    }
    return true;
}

// Calls that act on one live instance.
Mixed DispatchInstance(uint32_t code, Mixed input, CFFGLPlugin& instance) {
    const uint32_t index = input.u32;
    switch (code) {
        case kGetParameterDisplay:
            return Text(instance.GetParameterDisplay(index));
        case kSetParameter:
            return WithStruct<SetParameterStruct>(
                input, [&](const SetParameterStruct& set) { return SetParameter(instance, set); });
        case kGetParameter:
            return GetParameter(instance, index);
        case kGetInputStatus:
            return Value(instance.GetInputStatus(index));
        case kProcessOpenGL:
            return WithStruct<ProcessOpenGLStruct>(
                input, [&](const ProcessOpenGLStruct& gl) { return ProcessOpenGL(instance, gl); });
        case kDeinstantiateGL:
            return Deinstantiate(instance);
        case kSetTime:
            return WithStruct<double>(input, [&](double& time) { return Value(instance.SetTime(time)); });
        case kConnect:
            return Value(instance.Connect());
        case kDisconnect:
            return Value(instance.Disconnect());
        case kResize:
            return WithStruct<Viewport>(input, [&](Viewport& viewport) { return Value(instance.Resize(viewport)); });
        case kSetBeatInfo:
            return WithStruct<BeatInfo>(
                input, [&](BeatInfo& beat) { return Value(instance.SetBeatInfo(beat.bpm, beat.barPhase)); });
        case kSetHostInfo:
            return WithStruct<HostInfo>(
                input, [&](HostInfo& host) { return Value(instance.SetHostInfo(host.name, host.version)); });
        case kSetSampleRate:
            return Value(instance.SetSampleRate(index));
        case kGetParameterEvents:
            return WithResultStruct<ParamEventsQuery>(
                input, [&](ParamEventsQuery& query) { return Value(instance.GetParamEvents(query)); });
        case kEnablePluginCap:
            return Value(kFalse);  // top-left orientation is never taken up
        default:
            return Fail();  // includes the retired 1.x calls, 1 first of all
    }
}

}  // namespace

Mixed Dispatch(uint32_t code, Mixed input, void* instance) {
    // An exception must never unwind into the host (it would end the show): any call that
    // throws (an allocation failing while an instance is built or a host text is copied)
    // answers FAIL and leaves the protocol state as it was before the call.
    try {
        Mixed result = Fail();
        if (DispatchGlobal(code, input, result)) return result;
        if (DispatchQuery(code, input, instance, result)) return result;
        CFFGLPlugin* target = LiveInstance(instance);
        return target ? DispatchInstance(code, input, *target) : Fail();
    } catch (...) {
        return Fail();
    }
}

void SetHostLogCallback(LogFunc callback) { State().logCallback = callback; }

LogFunc HostLogCallback() { return State().logCallback; }

}  // namespace ffgl
