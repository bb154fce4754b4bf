// The raster as a PNG: 640x480, 4-bit indexed colour with the VGA palette.
#pragma once

#include <cstdio>
#include <string>

// Encodes the raster onto file, which the caller opens and closes. False with
// the encoder's reason when it fails; a failed write also leaves the
// stream's error flag set.
bool writeraster(std::FILE *file, std::string &error);
