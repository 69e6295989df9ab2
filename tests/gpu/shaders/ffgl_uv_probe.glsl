// Shows the interpolated texture coordinate of the screen quad as red and green.
void main() { fragColor = vec4(i_uv, 0.0, 1.0); }
