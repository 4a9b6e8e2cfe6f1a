#include "FyloraDlg.h"

// The buttons under the file list: removing and moving rows, the batch rename and
// the text output.

void CFyloraDlg::OnRemove()
{
    // Removing rows comes with the list editing; until then the button does nothing.
}

void CFyloraDlg::OnMoveUp()
{
    // Moving rows comes with the list editing; until then the button does nothing.
}

void CFyloraDlg::OnMoveDown()
{
    // Moving rows comes with the list editing; until then the button does nothing.
}

void CFyloraDlg::OnConvert()
{
    // The batch rename comes with the list editing; until then the button does nothing.
}

void CFyloraDlg::OnExport()
{
    // The text output comes with the list editing; until then the button does nothing.
}
