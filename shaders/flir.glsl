// ---------------------------------------------------------------- IMAG helpers
// Opens a shading function at the current picture coordinate: uv, P-space
// position, pixel size, the premultiplied source s4 with its alpha a, its
// straight colour s and luma L.
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP( uv ); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM( uv ); float a = s4.a; vec3 s = a > 1e-4 ? s4.rgb / a : vec3( 0.0 ); float L = luma( s );

vec3 S( vec2 p ) { return srcRGB( p ); }

// The luma of the straight colour, with one division by alpha instead of one per channel.
float LU( vec2 p )
{
    vec4 c = srcPM( p );
    return c.a > 1e-4 ? luma( c.rgb ) / c.a : 0.0;
}

float contrastF( float v, float c )
{
    return clamp( ( v - 0.5 ) * ( 1.0 + 2.0 * c ) + 0.5, 0.0, 1.0 );
}

// Sobel magnitude of the luma; the centre tap carries no weight, so it is not read.
float edgeMag( vec2 uv, float r )
{
    vec2 o = r / resolution;
    float tl = LU( uv + vec2( -o.x,  o.y ) );
    float tc = LU( uv + vec2( 0.0,   o.y ) );
    float tr = LU( uv + vec2(  o.x,  o.y ) );
    float ml = LU( uv + vec2( -o.x,  0.0 ) );
    float mr = LU( uv + vec2(  o.x,  0.0 ) );
    float bl = LU( uv + vec2( -o.x, -o.y ) );
    float bc = LU( uv + vec2( 0.0,  -o.y ) );
    float br = LU( uv + vec2(  o.x, -o.y ) );
    float gx = ( tr + 2.0 * mr + br ) - ( tl + 2.0 * ml + bl );
    float gy = ( tl + 2.0 * tc + tr ) - ( bl + 2.0 * bc + br );
    return length( vec2( gx, gy ) );
}

// The effect colour takes the volume lighting, is blended with the untouched
// input o (premultiplied, read at uv) by Mix, colour and coverage alike, and
// leaves as a guarded premultiplied value.
vec4 finish( vec3 col, float alpha, vec2 uv, vec4 o )
{
#ifdef FX_OFF_VOLUME_3D
    vec3 c = clamp( col, 0.0, 1.0 );
#else
    vec3 c = clamp( vol3D( clamp( col, 0.0, 1.0 ), uv, Volume_3D ), 0.0, 1.0 );
#endif
    float aa = clamp( alpha, 0.0, 1.0 );
#ifndef FX_OFF_MIX
    vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3( 0.0 );
    c = mix( orig, c, Mix );
    aa = mix( o.a, aa, Mix );
#endif
    return safePM( vec4( c * aa, aa ) );
}

vec4 finish( vec3 col, float alpha, vec2 uv ) { return finish( col, alpha, uv, srcPM( uv ) ); }
// ---------------------------------------------------------------- end IMAG helpers

#define MAXB 16
uniform vec4 blobBox[MAXB];
uniform vec4 blobInfo[MAXB];
uniform int blobCount;

// 5 x 7 pixel font: 7 row masks per glyph, top row first, bit 4 the leftmost pixel.
// Codes 0-25 A-Z, 26-35 0-9, 36 space, 37 -, 38 !, 39 ., 40 ?, 41 :, 42 /, 43 %, 44 +, 45 degree.
const int FONT57[322] = int[322](
    14, 17, 17, 31, 17, 17, 17, //  0 A
    30, 17, 17, 30, 17, 17, 30, //  1 B
    14, 17, 16, 16, 16, 17, 14, //  2 C
    30, 17, 17, 17, 17, 17, 30, //  3 D
    31, 16, 16, 30, 16, 16, 31, //  4 E
    31, 16, 16, 30, 16, 16, 16, //  5 F
    14, 17, 16, 23, 17, 17, 15, //  6 G
    17, 17, 17, 31, 17, 17, 17, //  7 H
    14,  4,  4,  4,  4,  4, 14, //  8 I
     7,  2,  2,  2,  2, 18, 12, //  9 J
    17, 18, 20, 24, 20, 18, 17, // 10 K
    16, 16, 16, 16, 16, 16, 31, // 11 L
    17, 27, 21, 21, 17, 17, 17, // 12 M
    17, 17, 25, 21, 19, 17, 17, // 13 N
    14, 17, 17, 17, 17, 17, 14, // 14 O
    30, 17, 17, 30, 16, 16, 16, // 15 P
    14, 17, 17, 17, 21, 18, 13, // 16 Q
    30, 17, 17, 30, 20, 18, 17, // 17 R
    15, 16, 16, 14,  1,  1, 30, // 18 S
    31,  4,  4,  4,  4,  4,  4, // 19 T
    17, 17, 17, 17, 17, 17, 14, // 20 U
    17, 17, 17, 17, 17, 10,  4, // 21 V
    17, 17, 17, 21, 21, 21, 10, // 22 W
    17, 17, 10,  4, 10, 17, 17, // 23 X
    17, 17, 10,  4,  4,  4,  4, // 24 Y
    31,  1,  2,  4,  8, 16, 31, // 25 Z
    14, 17, 19, 21, 25, 17, 14, // 26 0
     4, 12,  4,  4,  4,  4, 14, // 27 1
    14, 17,  1,  2,  4,  8, 31, // 28 2
    31,  2,  4,  2,  1, 17, 14, // 29 3
     2,  6, 10, 18, 31,  2,  2, // 30 4
    31, 16, 30,  1,  1, 17, 14, // 31 5
     6,  8, 16, 30, 17, 17, 14, // 32 6
    31,  1,  2,  4,  8,  8,  8, // 33 7
    14, 17, 17, 14, 17, 17, 14, // 34 8
    14, 17, 17, 15,  1,  2, 12, // 35 9
     0,  0,  0,  0,  0,  0,  0, // 36 space
     0,  0,  0, 31,  0,  0,  0, // 37 -
     4,  4,  4,  4,  4,  0,  4, // 38 !
     0,  0,  0,  0,  0, 12, 12, // 39 .
    14, 17,  1,  2,  4,  0,  4, // 40 ?
     0, 12, 12,  0, 12, 12,  0, // 41 :
     1,  2,  2,  4,  8,  8, 16, // 42 /
    25, 26,  2,  4,  8, 11, 19, // 43 %
     0,  4,  4, 31,  4,  4,  0, // 44 +
    12, 18, 18, 12,  0,  0,  0  // 45 degree
);

const int GLYPH_DIGIT0 = 26;
const int GLYPH_POINT  = 39;
const int GLYPH_DEGREE = 45;
const int GLYPH_C = 2;
const int GLYPH_E = 4;
const int GLYPH_N = 13;
const int GLYPH_W = 22;

const int REC[3] = int[3]( 17, 4, 2 );

const vec3 IRON[16] = vec3[16](
    vec3( 0.009, 0.029, 0.201 ),
    vec3( 0.019, 0.051, 0.326 ),
    vec3( 0.031, 0.064, 0.371 ),
    vec3( 0.046, 0.077, 0.407 ),
    vec3( 0.068, 0.089, 0.434 ),
    vec3( 0.095, 0.102, 0.455 ),
    vec3( 0.137, 0.118, 0.480 ),
    vec3( 0.215, 0.143, 0.483 ),
    vec3( 0.395, 0.207, 0.409 ),
    vec3( 0.786, 0.369, 0.219 ),
    vec3( 0.872, 0.453, 0.199 ),
    vec3( 0.898, 0.529, 0.212 ),
    vec3( 0.915, 0.606, 0.233 ),
    vec3( 0.932, 0.687, 0.257 ),
    vec3( 0.950, 0.768, 0.280 ),
    vec3( 0.973, 0.869, 0.323 )
);

// Stops i and i + 1 are picked by comparisons with constant indices: a constant array read at
// an index that differs from pixel to pixel is a memory gather on software renderers.
vec3 IRON_at( float x )
{
    float f = clamp( x, 0.0, 1.0 ) * 15.0;
    int i = min( int( f ), 14 );
    vec3 lo = IRON[0];
    vec3 hi = IRON[1];
    for ( int k = 1; k < 15; ++k )
    {
        lo = i >= k ? IRON[k] : lo;
        hi = i >= k ? IRON[k + 1] : hi;
    }
    return mix( lo, hi, f - float( i ) );
}

vec3 ironbow( float x ) { return IRON_at( x ); }

// Pixel of a glyph; lp spans a 6 x 8 cell (one spacing column right, one spacing row below).
float glyph57( vec2 lp, int code )
{
    if ( lp.x < 0.0 || lp.y < 0.0 || lp.x >= 1.0 || lp.y >= 1.0 ) return 0.0;
    ivec2 c = ivec2( floor( lp * vec2( 6.0, 8.0 ) ) );
    if ( c.x > 4 || c.y < 1 || c.y > 7 ) return 0.0;
    return float( ( FONT57[7 * code + ( 7 - c.y )] >> ( 4 - c.x ) ) & 1 );
}

// Position in a row of glyph cells: x counts cells from org, y runs 0..1 up the cell.
vec2 cellPos( vec2 P, vec2 org, vec2 cell ) { return ( P - org ) / cell; }

bool inCells( vec2 q, float count )
{
    return q.y >= 0.0 && q.y < 1.0 && q.x >= 0.0 && q.x < count;
}

int digitCode( int value, int divisor ) { return GLYPH_DIGIT0 + ( value / divisor ) % 10; }

// v as "dd.d" followed by the degree sign and C.
float numC( vec2 P, vec2 org, float h, float v )
{
    vec2 q = cellPos( P, org, vec2( 0.75 * h, h ) );
    if ( !inCells( q, 6.0 ) ) return 0.0;
    int ci = int( q.x );
    int iv = int( max( floor( 10.0 * v + 0.5 ), 0.0 ) );
    int code = ci == 0 ? digitCode( iv, 100 )
             : ci == 1 ? digitCode( iv, 10 )
             : ci == 2 ? GLYPH_POINT
             : ci == 3 ? digitCode( iv, 1 )
             : ci == 4 ? GLYPH_DEGREE
             : GLYPH_C;
    return glyph57( vec2( fract( q.x ), q.y ), code );
}

float tRec( vec2 P, vec2 org, float h )
{
    vec2 q = cellPos( P, org, vec2( 0.75 * h, h ) );
    if ( !inCells( q, 3.0 ) ) return 0.0;
    return glyph57( vec2( fract( q.x ), q.y ), REC[int( q.x )] );
}

// ---------------------------------------------------------------- HUD
// All HUD geometry is in P space at the undisplaced screen position. White
// elements return a coverage that the caller collects by maximum.

struct Hud
{
    vec2 P;
    float A;       // aspect
    float px;      // one pixel
    float lw;      // line half-width
    float h;       // text height
};

// The brand rows whose boxes hold P, noted while the HUD is laid out and read once at
// the end: each read is a texture lookup, and a pixel lies in at most two rows' boxes
// (the title's two lines touch, the blocks stand apart), so two reads serve them all.
struct TextHits
{
    int count;
    int k0;
    vec2 q0;
    int k1;
    vec2 q1;
};

TextHits noText() { return TextHits( 0, -1, vec2( 0.0 ), -1, vec2( 0.0 ) ); }

// Row k drawn with its left end at org (height h), as brandL places it.
void textL( inout TextHits t, int k, vec2 P, vec2 org, float h )
{
    vec2 q = ( P - org ) / h;
    if ( !brandCovers( k, q ) ) return;
    if ( t.count == 0 ) { t.k0 = k; t.q0 = q; }
    else if ( t.count == 1 ) { t.k1 = k; t.q1 = q; }
    t.count += 1;
}

// Right end at org, as brandR places it; centred on org, as brandC places it.
void textR( inout TextHits t, int k, vec2 P, vec2 org, float h ) { textL( t, k, P, org - vec2( brandW( k ) * h, 0.0 ), h ); }
void textC( inout TextHits t, int k, vec2 P, vec2 org, float h ) { textL( t, k, P, org - vec2( brandW( k ) * h * 0.5, 0.0 ), h ); }

float textInk( TextHits t ) { return max( brandInk( t.k0, t.q0 ), brandInk( t.k1, t.q1 ) ); }

// Stacked brand rows first..first+count-1, the top one at org0, each next one
// pitch lower. Rows never overlap (pitch > h), so only the row whose pitch band
// holds P can draw: it is noted directly instead of walking every row.
void textRows( Hud H, inout TextHits t, int first, int count, vec2 org0, float h, float pitch, bool alignRight )
{
    float band = floor( ( org0.y + h - H.P.y ) / pitch );
    if ( band < 0.0 || band >= float( count ) ) return;
    int k = int( band );
    vec2 org = org0 - vec2( 0.0, pitch * band );
    if ( alignRight ) textR( t, first + k, H.P, org, h );
    else textL( t, first + k, H.P, org, h );
}

float cornerMarks( Hud H )
{
    vec2 cq = min( H.P, vec2( H.A, 1.0 ) - H.P ) - 0.03;
    float lo = min( cq.x, cq.y );
    return ( abs( lo ) <= H.lw && max( cq.x, cq.y ) <= 0.035 ) ? 0.7 : 0.0;
}

// Boxed two-line title, dotted rule and marker, top centre.
float titleBlock( Hud H, inout TextHits t )
{
    float h = H.h;
    vec2 tc = vec2( H.A * 0.5, 1.0 - 0.05 - h );
    float ry = tc.y - 1.6 * h;
    float tw = max( brandW( 0 ), brandW( 1 ) ) * h;
    vec2 d = H.P - tc;
    // Nothing of the block reaches beyond its frame (top), its marker (bottom)
    // or the wider of frame and rule (sides).
    float bottom = min( ry - max( 0.018, 1.1 * H.px ), tc.y - 0.9 * h - H.lw );
    if ( d.y > h + H.lw || H.P.y < bottom
      || abs( d.x ) > max( tw * 0.5 + 0.4 * h + H.lw, 0.075 ) ) return 0.0;

    float ink = 0.0;
    if ( d.y >= -0.9 * h )
    {
        textC( t, 0, H.P, tc, h );
        textC( t, 1, H.P, tc - vec2( 0.0, 0.9 * h ), h );
    }
    if ( tw >= 0.001 )
    {
        vec2 bq = abs( H.P - vec2( tc.x, tc.y + 0.05 * h ) ) - vec2( tw * 0.5 + 0.4 * h, 0.95 * h );
        ink = max( ink, 1.0 - smoothstep( 0.0, H.lw, abs( max( bq.x, bq.y ) ) ) );
    }
    if ( abs( H.P.y - ry ) <= 1.1 * H.px && abs( d.x ) <= 0.075 && fract( d.x / 0.009 ) <= 0.3 )
        ink = max( ink, 0.8 );
    vec2 m = H.P - vec2( tc.x, ry - 0.012 );
    if ( m.y >= -0.006 && m.y <= 0.0 && 1.6 * abs( m.x ) <= m.y + 0.006 )
        ink = 1.0;
    return ink;
}

// The "With Text" logo, left of the title frame and centred on it.
vec4 titleLogo( Hud H )
{
    float h = H.h;
    vec2 tc = vec2( H.A * 0.5, 1.0 - 0.05 - h );
    float tw = max( brandW( 0 ), brandW( 1 ) ) * h;
    return brandLogoBeside( H.P, vec2( tc.x - tw * 0.5 - 0.4 * h, tc.y - 0.45 * h ), h );
}

float readoutHeight( Hud H ) { return 1.15 * H.h; }

float readoutTop( Hud H ) { return 1.0 - 0.115 - 0.81 * readoutHeight( H ); }

// Left block: the first line stands one line height apart from the other four.
void leftReadouts( Hud H, inout TextHits t )
{
    float hi = readoutHeight( H );
    vec2 lo0 = vec2( 0.04, readoutTop( H ) );
    if ( H.P.x < lo0.x ) return;
    if ( H.P.y >= lo0.y ) textL( t, 2, H.P, lo0, hi );
    else textRows( H, t, 3, 4, lo0 - vec2( 0.0, 2.2 * hi ), hi, 1.2 * hi, false );
}

void rightReadouts( Hud H, inout TextHits t )
{
    float hi = readoutHeight( H );
    vec2 ro0 = vec2( H.A - 0.04, readoutTop( H ) );
    if ( H.P.x > ro0.x ) return;
    textRows( H, t, 7, 3, ro0, hi, 1.2 * hi, true );
}

// Anchor of the REC indicator, below the right block.
vec2 recAnchor( Hud H )
{
    float hi = readoutHeight( H );
    return vec2( H.A - 0.04, readoutTop( H ) ) - vec2( 0.0, 1.2 * hi * 3.0 + 1.3 * hi );
}

float recWord( Hud H )
{
    return tRec( H.P, recAnchor( H ) - vec2( 2.25 * H.h, 0.0 ) + vec2( 0.0, 0.1 * H.h ), 0.8 * H.h );
}

// The blinking dot keeps full strength whatever the HUD opacity.
vec4 recDot( Hud H )
{
    float h = H.h;
    float rd = distance( H.P, recAnchor( H ) - vec2( 2.25 * h + 0.7 * h, -0.42 * h ) );
    float disc = 1.0 - smoothstep( 0.22 * h, 0.22 * h + H.px, rd );
    float blink = 0.55 + 0.45 * step( 0.5, fract( 0.8 * time ) );
    return vec4( 0.95, 0.95, 0.95, 1.0 ) * disc * blink;
}

vec2 lockCorner( Hud H ) { return vec2( 0.04, 0.045 + 4.0 * 1.1 * H.h + 0.6 * H.h ); }

// Ring with a cross-hair through it; where the two cross they add.
float lockIcon( Hud H )
{
    float h = H.h;
    vec2 ic = lockCorner( H ) + vec2( 0.6 * h, 0.5 * h );
    vec2 d = abs( H.P - ic );
    if ( max( d.x, d.y ) > 0.75 * h + H.lw ) return 0.0;
    float ld = length( H.P - ic );
    float ring = 1.0 - smoothstep( 0.0, H.lw, abs( ld - 0.5 * h ) );
    float hair = ( 1.0 - smoothstep( 0.0, H.lw, min( d.x, d.y ) ) )
               * ( ld >= 0.25 * h && ld <= 0.75 * h ? 1.0 : 0.0 );
    return ring + hair;
}

void lockText( Hud H, inout TextHits t )
{
    float h = H.h;
    vec2 org0 = lockCorner( H ) + vec2( 1.6 * h, 0.35 * h );
    if ( H.P.x < org0.x ) return;
    textRows( H, t, 10, 2, org0, 0.85 * h, 0.9 * h, false );
}

// Settings block, bottom left; its last row sits on y = 0.045.
void settingsBlock( Hud H, inout TextHits t )
{
    float h = H.h;
    vec2 org0 = vec2( 0.04, 0.045 + 1.1 * h * 3.0 );
    if ( H.P.x < org0.x ) return;
    textRows( H, t, 12, 4, org0, 0.85 * h, 1.1 * h, false );
}

// Compass labels W NW N NE E: first letter, and the second one of a pair (-1 for none).
const int COMPASS_FIRST[5] = int[5]( GLYPH_W, GLYPH_N, GLYPH_N, GLYPH_N, GLYPH_E );
const int COMPASS_SECOND[5] = int[5]( -1, GLYPH_W, -1, GLYPH_E, -1 );

// The label nearest to P, centred on its x: a single letter fills one cell, a
// pair one cell either side of x.
float compassLabel( vec2 P, float A, float hl )
{
    // Labels are 0.0625 apart and far narrower, so only the nearest can draw.
    float slot = clamp( floor( ( P.x - A * 0.5 ) / 0.0625 + 0.5 ), -2.0, 2.0 );
    int k = int( slot ) + 2;
    vec2 cell = vec2( 0.68 * hl, 0.9 * hl );
    bool pair = COMPASS_SECOND[k] >= 0;
    float x = A * 0.5 + slot * 0.0625;
    vec2 q = cellPos( P, vec2( x - ( pair ? 1.0 : 0.5 ) * cell.x, 0.074 ), cell );
    if ( !inCells( q, pair ? 2.0 : 1.0 ) ) return 0.0;
    return glyph57( vec2( fract( q.x ), q.y ), q.x < 1.0 ? COMPASS_FIRST[k] : COMPASS_SECOND[k] );
}

// Compass scale, its letters W NW N NE E at a fixed size, and the frame around N.
float compass( Hud H )
{
    const float hl = 0.021;
    vec2 cp = H.P - vec2( H.A * 0.5, 0.06 );
    float top = 0.014 + 0.95 * hl + 2.0 * H.lw;
    float bottom = min( -H.px, 0.014 - 0.15 * hl - 2.0 * H.lw );
    if ( abs( cp.x ) >= max( 0.19, 0.5 * hl + 2.0 * H.lw ) || cp.y < bottom || cp.y > top ) return 0.0;

    float ink = 0.0;
    if ( abs( cp.x ) < 0.19 )
    {
        bool onTick = abs( fract( cp.x / 0.0125 + 0.5 ) - 0.5 ) * 0.0125 <= 0.7 * H.px;
        bool major = abs( fract( cp.x / 0.0625 + 0.5 ) - 0.5 ) <= 0.05;
        float tick = ( onTick && cp.y >= 0.0 && cp.y <= ( major ? 0.012 : 0.006 ) ) ? 1.0 : 0.0;
        ink = 0.85 * tick + ( abs( cp.y ) <= 0.6 * H.px ? 0.85 : 0.0 );
    }

    ink = max( ink, 0.85 * compassLabel( H.P, H.A, hl ) );

    vec2 nb = abs( H.P - vec2( H.A * 0.5, 0.074 + 0.4 * hl ) ) - vec2( 0.5 * hl, 0.55 * hl );
    return max( ink, 0.85 * ( 1.0 - smoothstep( 0.0, H.lw, abs( max( nb.x, nb.y ) ) ) ) );
}

// Colour bar, cold at the bottom, hot at the top; premultiplied.
vec4 colourScale( Hud H )
{
    vec2 cs = H.P - vec2( H.A - 0.075, 0.1 );
    if ( cs.x <= 0.0 || cs.x >= 0.007 || cs.y <= 0.0 || cs.y >= 0.2 ) return vec4( 0.0 );
    return vec4( ironbow( cs.y / 0.2 ), 1.0 ) * HUD;
}

// Degree labels 40 35 30 25 20 beside the colour bar.
float colourScaleLabels( Hud H )
{
    vec2 cell = vec2( 0.6 * H.h, 0.8 * H.h );
    float x0 = H.A - 0.063;
    float yTop = 0.3 - 0.35 * H.h;
    if ( H.P.x < x0 || H.P.x >= x0 + 2.0 * cell.x
      || H.P.y < yTop - 0.2 || H.P.y >= yTop + cell.y ) return 0.0;
    float ink = 0.0;
    for ( int k = 0; k < 5; ++k )
    {
        vec2 q = cellPos( H.P, vec2( x0, yTop - 0.05 * float( k ) ), cell );
        if ( !inCells( q, 2.0 ) ) continue;
        int tv = 40 - 5 * k;
        int code = q.x < 1.0 ? digitCode( tv, 10 ) : digitCode( tv, 1 );
        ink = max( ink, glyph57( vec2( fract( q.x ), q.y ), code ) );
    }
    return 0.85 * ink;
}

// Head of tracked body i: the bracket's centre (xy) and half-size (z), in P space.
vec3 bodyHead( int i )
{
    vec2 lo = toP( blobBox[i].xy );
    vec2 hi2 = toP( blobBox[i].zw );
    float hw = clamp( min( ( hi2.x - lo.x ) * 0.2, ( hi2.y - lo.y ) * 0.085 ), 0.015, 0.06 );
    return vec3( ( lo.x + hi2.x ) * 0.5, hi2.y - 1.05 * hw, hw );
}

// Origin of body i's temperature, right of its bracket, for text height th.
vec2 bodyLabelOrigin( Hud H, vec3 head, float th ) { return head.xy + vec2( head.z + 0.4 * H.h, head.z - th ); }

float bodyLabel( Hud H, int i )
{
    if ( i < 0 ) return 0.0;
    float th = 0.9 * H.h;
    float id = blobInfo[i].y;
    float tv = 36.2 + 0.8 * hash11( id * 1.37 ) + 0.1 * sin( 0.7 * time + id );
    return blobInfo[i].x * numC( H.P, bodyLabelOrigin( H, bodyHead( i ), th ), th, tv );
}

// Head bracket and body temperature of every tracked body. The loop only finds which
// labels cover P; at most two of them are drawn (three labels overlapping at one pixel
// would take heads nearly on top of each other), so the text is set up once, not per body.
// The loop runs to the body count, not to MAXB with a break: a loop of constant length is
// unrolled by the compiler, and a renderer without real branches then works through all
// MAXB bodies for every pixel. The plugin draws this into the HUD layer's green channel every
// frame, only near the bodies (FX_BODY_INK_PASS, with FX_HUD_LAYER_PASS), and the main pass
// reads it back with the static strokes.
float trackedBodies( Hud H )
{
    float ink = 0.0;
    int labelA = -1;
    int labelB = -1;
    float th = 0.9 * H.h;
    int bodies = min( blobCount, MAXB );
    for ( int i = 0; i < bodies; ++i )
    {
        float fade = blobInfo[i].x;
        if ( fade < 0.02 ) continue;
        vec3 head = bodyHead( i );
        vec2 aq = abs( H.P - head.xy );
        if ( abs( max( aq.x, aq.y ) - head.z ) <= H.lw && min( aq.x, aq.y ) >= 0.55 * head.z )
            ink = max( ink, fade );
        if ( inCells( cellPos( H.P, bodyLabelOrigin( H, head, th ), vec2( 0.75 * th, th ) ), 6.0 ) )
        {
            if ( labelA < 0 ) labelA = i;
            else labelB = i;
        }
    }
    return max( ink, max( bodyLabel( H, labelA ), bodyLabel( H, labelB ) ) );
}

// The HUD's frame at the undisplaced screen position of this pixel.
Hud hudFrame()
{
    Hud H;
    H.P = toP( fxUV0 / maxUV );
    H.A = ASPECT();
    H.px = PX();
    H.lw = 1.2 * H.px;
    // Any host value draws: every text divides by this height, so below 0.3 (NaN too) it is 0.3
    // and above 3 it is 3.
    H.h = 0.021 * ( Text_Size > 0.3 ? min( Text_Size, 3.0 ) : 0.3 );
    return H;
}

// Coverage of the HUD's white strokes but the tracked bodies' (collected by maximum, not
// limited to 1): all the layout and text reads of the HUD, and it changes only with the texts,
// Text_Size and the frame size. The plugin draws it into the red channel of a layer of its own
// when one of those changes (FX_HUD_LAYER_PASS) and the main pass reads it back.
float staticInk( Hud H )
{
    TextHits text = noText();
    float ink = cornerMarks( H );
    ink = max( ink, titleBlock( H, text ) );
    leftReadouts( H, text );
    rightReadouts( H, text );
    ink = max( ink, recWord( H ) );
    ink = max( ink, lockIcon( H ) );
    lockText( H, text );
    settingsBlock( H, text );
    ink = max( ink, textInk( text ) );
    ink = max( ink, compass( H ) );
    return max( ink, colourScaleLabels( H ) );
}

#ifndef FX_HUD_LAYER_PASS
uniform sampler2D hudLayerTex;  // staticInk in r, trackedBodies in g, at the size of this draw
uniform float hudLayerOn;       // 0 when no layer could be made: the strokes are left out

// The layer's coverage under this pixel, static strokes and bodies alike, in one read; 0 while
// it is off.
float layerInk()
{
    if ( hudLayerOn < 0.5 ) return 0.0;
    ivec2 size = textureSize( hudLayerTex, 0 );
    vec2 ink = texelFetch( hudLayerTex, clamp( ivec2( fxUV0 / maxUV * vec2( size ) ), ivec2( 0 ), size - 1 ), 0 ).rg;
    return max( ink.r, ink.g );
}

// The whole HUD as one premultiplied layer, in drawing order.
vec4 hudLayer()
{
    Hud H = hudFrame();
    vec4 hud = over( titleLogo( H ), vec4( 0.0 ) );
    hud = over( recDot( H ), hud );
    hud = over( colourScale( H ), hud );
    float ink = layerInk();
    // Where strokes add (cross-hair over ring, tick over baseline) the white stays a coverage.
    return over( vec4( vec3( 0.93 ), 1.0 ) * min( ink, 1.0 ) * HUD, hud );
}
#endif

// ---------------------------------------------------------------- picture

#ifndef FX_HUD_LAYER_PASS
void natureMain()
{
    SETUP
    // The input under the pixel is read once, for the mask and the final blend alike.
    float m = maskOf( s4 );
    // The person reads hotter than its brightness alone.
    float v = contrastF( 0.6 * L + 0.45 * m, Contrast );
    vec3 col = ironbow( v );
    float glow = Edge * 0.4 * m;
#ifndef FX_OFF_EDGE_GLOW
    if ( glow > 0.0 )
        col += ironbow( 0.9 ) * smoothstep( 0.15, 0.5, edgeMag( uv, 1.5 ) ) * glow;
#endif
    float alpha = max( max( a, m ), Background );
#ifndef FX_OFF_HUD
    if ( HUD > 0.0 )
        hudOver( col, alpha, hudLayer() );
#endif
    fragColor = finish( col, alpha, uv, s4 );
}

#endif

void main()
{
#if defined( FX_BODY_INK_PASS )
    fragColor = vec4( 0.0, trackedBodies( hudFrame() ), 0.0, 1.0 );
#elif defined( FX_HUD_LAYER_PASS )
    fragColor = vec4( staticInk( hudFrame() ), 0.0, 0.0, 1.0 );
#else
    float t = time;
    vec2 u0 = fxUV / maxUV;
    // Rising heat haze displaces the picture, not the HUD.
    fxUV += vec2( sin( 55.0 * u0.y - 4.0 * t ) * 0.0012 + sin( 23.0 * u0.y + 2.3 * t ) * 0.0008,
                  sin( 31.0 * u0.x + 3.1 * t ) * 0.0006 ) * maxUV;
    natureMain();

    // Sensor noise in 2 x 2 pixel blocks, new 30 times a second.
    float n = fract( sin( dot( floor( gl_FragCoord.xy / 2.0 ) + floor( 30.0 * t ),
                               vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
    fragColor.rgb *= 0.95 + 0.07 * n;

    // Scan line, up the frame once every 4 seconds.
    float sy = ( u0.y - fract( 0.25 * t ) ) * 40.0;
    fragColor.rgb += fragColor.a * 0.07 * exp( -sy * sy );
    fragColor.rgb = clamp( fragColor.rgb, vec3( 0.0 ), vec3( fragColor.a ) );
#endif
}
