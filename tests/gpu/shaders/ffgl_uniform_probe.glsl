// Shows what the plugin layer sent as a colour: r = bpm / 240, g = bar phase,
// b = frame / 4, a = the range parameter Level.
void main() { fragColor = vec4(bpm / 240.0, phase, float(frame) / 4.0, Level); }
