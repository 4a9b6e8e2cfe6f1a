#pragma once

// The toolkit's own texts (the buttons and labels of its standard dialogs, the edit
// boxes' context menu) in Japanese, like the rest of the interface, whatever the
// user's locale says.

class QTranslator;

// Loads the toolkit's Japanese translation into translator, from the toolkit's
// translation folder or, for a program shipped with its own copy, from the folder
// "translations" beside the program. False when neither holds it; the toolkit then
// keeps its English texts.
bool LoadToolkitTranslation(QTranslator& translator);
