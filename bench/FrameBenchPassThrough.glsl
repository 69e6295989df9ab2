// Main pass of the benchmark's framework effect: the working input, unchanged.
void main()
{
    fragColor = texture(inputTexture, i_uv);
}
