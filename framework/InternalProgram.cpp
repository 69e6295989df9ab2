#include "framework/InternalProgram.h"

#include "framework/EmbeddedResource.h"

namespace fx {

bool InternalProgram::Compile()
{
    const std::string vertex(embedded::Resource("framework/InternalVertex.glsl"));
    const std::string fragment(embedded::Resource(fragmentResource_));
    failed_ = !program_.Compile(vertex, fragment);
    return !failed_;
}

bool InternalProgram::EnsureCompiled()
{
    if (program_.IsReady())
        return true;
    if (failed_)
        return false;
    return Compile();
}

void InternalProgram::Release()
{
    program_.Release();
    failed_ = false;
}

}  // namespace fx
