#pragma once

// The files compiled into every deliverable: the art pieces at 1x, 2x and 3x and the JSON
// documents. The table itself is generated at build time from the files in this folder.

constexpr int numResources = 243;

// Identifier names ("knobDrive2x_png", "art_json") and the file names as shipped, in one order.
extern const char* const resourceNames[numResources];
extern const char* const resourceFileNames[numResources];

// The named file's bytes (followed by one zero byte the size does not count) and its size;
// null and 0 for a name that is not in the table. Names are compared by their hash alone.
const char* lookupResource (const char* name, int& size);
