#pragma once

// What this process uses: fields of /proc/self/status and its processor time.

// A field of /proc/self/status in bytes (the file gives kB); -1 when it is missing.
long long StatusBytes(const char* field);

// The processor time of this process so far (all its threads), in seconds.
double ProcessorSeconds();
