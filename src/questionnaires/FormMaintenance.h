#pragma once

// The questionnaires' steps of maintenance ("Профилактика"): questionnaires whose workplace is gone
// or whose kind is empty, and answers left without a value or a questionnaire, are purged.
// Questionnaires keep their workplace rows and loaded files.
void AddFormMaintenance();
