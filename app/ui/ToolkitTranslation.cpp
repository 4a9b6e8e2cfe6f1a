#include "ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadToolkitTranslation(QTranslator& translator)
{
    // The whole interface is Japanese, so the locale is not asked which language to
    // load: the file is named outright.
    const QString file = QStringLiteral("qtbase_ja");
    return translator.load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || translator.load(file, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
}
