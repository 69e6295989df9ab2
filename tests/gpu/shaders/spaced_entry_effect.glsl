// The entry point is not written exactly "void main()", so it keeps its name next to the
// library's own main.
void main( ) { fragColor = vec4(1.0); }
