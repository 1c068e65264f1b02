/* What Debian's libstb library holds for the desktop build (image reading and PNG writing),
   compiled from the same Debian headers for the web build. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
