// The native build links Debian's libstb; the browser build compiles the parts the engine calls
// from the same package's headers.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
