#version 410 core
// One texel per 4 x 4-texel cell of a field: the mean of one channel over the cell's texels,
// cell (0, 0) at the bottom left. Summed in one fixed order in full floats (each row's texels
// in pairs, then the rows in pairs), which `precise` keeps from being regrouped or fused, so
// a cell's mean is the same number wherever it is computed in that order.
uniform sampler2D fieldTex;
uniform int channel;  // 0 = r .. 3 = a
out vec4 fragColor;

float texelAt(ivec2 corner, int x, int y)
{
    return texelFetch(fieldTex, corner + ivec2(x, y), 0)[channel];
}

void main()
{
    ivec2 c = ivec2(gl_FragCoord.xy) * 4;
    precise float row0 = (texelAt(c, 0, 0) + texelAt(c, 1, 0)) + (texelAt(c, 2, 0) + texelAt(c, 3, 0));
    precise float row1 = (texelAt(c, 0, 1) + texelAt(c, 1, 1)) + (texelAt(c, 2, 1) + texelAt(c, 3, 1));
    precise float row2 = (texelAt(c, 0, 2) + texelAt(c, 1, 2)) + (texelAt(c, 2, 2) + texelAt(c, 3, 2));
    precise float row3 = (texelAt(c, 0, 3) + texelAt(c, 1, 3)) + (texelAt(c, 2, 3) + texelAt(c, 3, 3));
    precise float mean = ((row0 + row1) + (row2 + row3)) * 0.0625;
    fragColor = vec4(mean, 0.0, 0.0, 1.0);
}
