#pragma once

// The questionnaire register of kind 10 (117 answer columns) over the questionnaires of one year:
// the first screen, the jump to the last row, and saving one questionnaire with all its answers.
void RunFormBenchmarks(int year, void (*print)(const char* name, double value, const char* unit));
