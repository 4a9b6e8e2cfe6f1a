/*
 * Loads and saves the remembered window geometry and folder lists through an INI file. Load and
 * Save each open their own QSettings on File() and share the key names below, so a renamed key
 * loses what was stored under the old one. RememberFolder keeps a list in the order and length
 * that Save writes.
 */
#include "RememberedState.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kTargetsKey = QStringLiteral("recentTargets");
const QString kOutputsKey = QStringLiteral("recentOutputs");
const QString kPathKey = QStringLiteral("path");

// The folders are kept as their CP932 bytes, since a raw Shift-JIS folder has no
// other exact text; a value of any other kind is a damaged entry and left out.
CStringArray ReadFolders(QSettings& settings, const QString& key)
{
    CStringArray folders;
    const int count = settings.beginReadArray(key);
    // Skipped entries take up no place: the scan goes on until eight folders are kept or the array
    // ends.
    for (int index = 0; index < count && folders.size() < RememberedState::kRecentFolders; ++index) {
        settings.setArrayIndex(index);
        const QVariant value = settings.value(kPathKey);
        // A plain string in the INI file comes back as a QString and is skipped too.
        if (value.typeId() != QMetaType::QByteArray || value.toByteArray().isEmpty())
            continue;
        CString folder = value.toByteArray().toStdString();
        // The first of two equal folders stays, which is the more recent one.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    // Without this, later keys would be looked up inside the array.
    settings.endArray();
    return folders;
}

void WriteFolders(QSettings& settings, const QString& key, const CStringArray& folders)
{
    settings.beginWriteArray(key, int(folders.size()));
    for (std::size_t index = 0; index < folders.size(); ++index) {
        settings.setArrayIndex(int(index));
        settings.setValue(kPathKey, QByteArray::fromStdString(folders[index]));
    }
    settings.endArray();
}

} // namespace

QString RememberedState::File()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Fylora/Fylora.ini");
}

RememberedState RememberedState::Load()
{
    QSettings settings(File(), QSettings::IniFormat);
    // A missing file is no error to QSettings; it yields empty values further down.
    if (settings.status() != QSettings::NoError)
        return {};
    RememberedState state;
    // A value of another type leaves the geometry empty.
    if (const QVariant geometry = settings.value(kGeometryKey); geometry.typeId() == QMetaType::QByteArray)
        state.geometry = geometry.toByteArray();
    state.recentTargets = ReadFolders(settings, kTargetsKey);
    state.recentOutputs = ReadFolders(settings, kOutputsKey);
    return state;
}

bool RememberedState::Save() const
{
    QSettings settings(File(), QSettings::IniFormat);
    // Only what this program writes is kept: a damaged or foreign entry goes.
    settings.clear();
    settings.setValue(kGeometryKey, geometry);
    WriteFolders(settings, kTargetsKey, recentTargets);
    WriteFolders(settings, kOutputsKey, recentOutputs);
    // QSettings otherwise writes later, and the status below would not yet tell of a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void RememberFolder(CStringArray& recent, const CString& folder)
{
    // Erased first so that a known folder moves instead of appearing twice: A, B, C becomes C, A,
    // B when C is remembered.
    std::erase(recent, folder);
    recent.insert(recent.begin(), folder);
    // Cuts from the back, where the oldest folder stands.
    if (recent.size() > RememberedState::kRecentFolders)
        recent.resize(RememberedState::kRecentFolders);
}
