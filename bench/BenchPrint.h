#pragma once

// One figure of the benchmarks: "name value unit".
void print(const char* name, double value, const char* unit);
// The process's peak memory so far.
double peakRssMb();
