#pragma once

#include <QApplication>
#include <QTranslator>

#include <string>
#include <vector>

// The application: owns the toolkit's application object, named "Fylora" (the
// caption of every message box), with the toolkit's texts in Japanese, and runs the
// main dialog as its one window.
class CFyloraApp {
public:
    // The toolkit's own options stay available; the rest name what the program opens
    // (StartArguments.h).
    CFyloraApp(int& argc, char** argv);

    // Runs the main dialog modally; the program ends when it closes.
    int InitInstance();

private:
    QApplication m_app;
    QTranslator m_toolkitTexts;
    std::vector<std::string> m_arguments;
};
