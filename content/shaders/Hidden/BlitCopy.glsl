// Plain copy of _MainTex.
#include "Blit.glsl"
#pass Copy
#ztest always
#zwrite off
#ifdef FRAGMENT
void main() { fragColor = texture(_MainTex, vUV); }
#endif
