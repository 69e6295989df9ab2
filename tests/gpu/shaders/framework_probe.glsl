// Effect used by the framework's pipeline tests: shows its working input unchanged, so any
// difference in the output comes from the framework's passes.
void main()
{
    fragColor = texture(inputTexture, i_uv);
}
