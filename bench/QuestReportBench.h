#pragma once

// The questionnaire report figures over the questionnaires of one year, all workplaces: a
// per-question report (report 56, question 8028 of the second-level polyclinic survey) and the
// satisfaction report 54, each from its query to the saved workbook.
void RunQuestReportBenchmarks(int year);
