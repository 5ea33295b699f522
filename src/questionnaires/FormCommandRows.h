#pragma once

// The questionnaires' commands in the main window: ActionDirForm1 .. ActionDirForm12, the register
// of each kind carrying its kind (the "kind" property), and ActionDirQuest, the questions
// directory; in the "Данные" menu the survey registers first, the registers of earlier years in
// submenus, then the questions; the survey registers on the standard and survey toolbars.
void AddFormCommandRows();
