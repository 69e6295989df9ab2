// void main() is the entry point below; this mention is the one that gets renamed.
void main() { fragColor = vec4(1.0); }
