#include "PassesEffect.h"

#include "ffgl/gl/GlewLoader.h"

host::EglContext& PassesContext() {
    static host::EglContext context;
    context.MakeCurrent();
    // The tests count GL objects through this process's own entry points, not the plugin's.
    ffgl::InitGlewOnce();
    return context;
}

host::Picture GreyPicture(uint32_t w, uint32_t h, uint8_t grey) {
    host::Picture picture(w, h);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = picture.rgba[i + 1] = picture.rgba[i + 2] = grey;
        picture.rgba[i + 3] = 255;
    }
    return picture;
}
