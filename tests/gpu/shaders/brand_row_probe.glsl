// Shows brand line probeLine stretched over the whole target, its bottom at the bottom: with a
// target as wide as the line's texels and as tall as its row, every pixel reads one texel
// centre of the row through the library's brandInk, so the picture is the row itself.
uniform int probeLine;

void main()
{
    fragColor = vec4(brandInk(probeLine, vec2(i_uv.x * brandW(probeLine), i_uv.y)));
}
