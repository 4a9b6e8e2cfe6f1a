#pragma once

#include <QApplication>

// The application: owns the toolkit's application object, named "Fylora" (the
// caption of every message box), and runs the main dialog as its one window.
class CFyloraApp {
public:
    // The toolkit's own options stay available; the program reads none of its own.
    CFyloraApp(int& argc, char** argv);

    // Runs the main dialog modally; the program ends when it closes.
    int InitInstance();

private:
    QApplication m_app;
};
