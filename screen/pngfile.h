// The raster as a PNG: 640x480, 4-bit indexed colour with the VGA palette.
#pragma once

#include <string>

// False with the reason when the file cannot be written.
bool writeraster(const char *path, std::string &error);
