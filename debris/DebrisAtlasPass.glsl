#version 410 core
// The debris atlas: a piece that spawned this frame keeps, in its 32 x 32 tile, the square
// patch of the effect picture it was cut from (half-size one piece size, centred on the spawn
// point); every other tile keeps what it held.
uniform sampler2D fxTex;      // the effect's finished picture, premultiplied
uniform sampler2D prevAtlas;  // the atlas as it was
uniform sampler2D s0Tex;      // state just written
uniform sampler2D s2Tex;
uniform float aspect;
in vec2 uv;
out vec4 fragColor;

const vec2 kTiles = vec2(12.0, 8.0);

void main()
{
    ivec2 tile = ivec2(floor(uv * kTiles));
    ivec2 piece = ivec2(12 * tile.y + tile.x, 0);
    vec4 s2 = texelFetch(s2Tex, piece, 0);
    if (s2.z < 0.5) {
        fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
        return;
    }
    vec2 loc = fract(uv * kTiles) * 2.0 - 1.0;
    fragColor = texture(fxTex, texelFetch(s0Tex, piece, 0).xy + loc * s2.x * vec2(1.0 / aspect, 1.0));
}
