#pragma once

#include <QString>

// The program's release notes shown by "Что нового?": newest version first, each a heading line
// "dd.mm.yyyy. Версия x.xx" followed by lines beginning "  - ".
QString ReleaseNotesText();
