#include "FyloraApp.h"

#include "FyloraDlg.h"
#include "StartArguments.h"
#include "ToolkitTranslation.h"

#include "res/Resources.h"

CFyloraApp::CFyloraApp(int& argc, char** argv)
    : m_app(argc, argv)
    // The toolkit has taken its own options out of argv by now; what is left is the
    // program's, byte for byte.
    , m_arguments(argv + 1, argv + argc)
{
    QApplication::setApplicationName(QStringLiteral("Fylora"));
    // Lets the desktop match the window with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("fylora"));
    QApplication::setWindowIcon(res::appIcon());
    if (LoadToolkitTranslation(m_toolkitTexts))
        QCoreApplication::installTranslator(&m_toolkitTexts);
}

int CFyloraApp::InitInstance()
{
    CFyloraDlg dialog;
    dialog.OpenStartTarget(ReadStartArguments(m_arguments));
    // The dialog can only end by closing, so its result says nothing.
    dialog.exec();
    return 0;
}
