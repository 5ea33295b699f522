#pragma once

#include <QStringList>

// Windows keep their position and size, registers their column lists, in groups of the settings
// store named after the window class or the register's caption. These routines forget them; the
// windows must be closed first (the layout-reset commands close them).

// The groups that hold window layouts (and the toolbar layout, "VisualSettings").
const QStringList& WindowLayoutGroups();
// The groups that hold registers' column lists.
const QStringList& ColumnLayoutGroups();

// Deletes every window-layout group with everything in it.
void DeleteWindowLayouts();
// Deletes the stored column lists (AllField, AllCaption, AllWidth) of every register group that
// exists; the other values of those groups stay.
void DeleteColumnLayouts();
