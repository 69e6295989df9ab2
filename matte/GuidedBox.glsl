// The guided filter's box, which its row and column passes share: RADIUS texels either side of
// the centre along each axis. Included by both.
const int RADIUS = 2;
