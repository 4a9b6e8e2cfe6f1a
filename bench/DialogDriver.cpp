/*
 * Reads and resets this process's memory figures through /proc/self, and sets the conversion rules
 * mostly by working the dialog's own controls.
 */
#include "DialogDriver.h"

#include "OrderDlg.h"

#include <fstream>

namespace bench {

long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // Comparing the colon too keeps a longer field name with the same beginning from matching;
        // std::stol then skips the blanks and stops before the unit.
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    // No line carried the field, or the file could not be read.
    return -1;
}

void ResetPeak()
{
    // The temporary stream closes at the end of the statement, which flushes the write before the
    // function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void SetBenchRules(CFyloraDlg& dialog, const char* extensions)
{
    Control<QAbstractButton>(dialog, "IDC_USE_SEQ")->click();
    Control<QLineEdit>(dialog, "IDC_DIGITS")->setText(QStringLiteral("4"));
    Control<QAbstractButton>(dialog, "IDC_USE_PREFIX")->click();
    Control<QAbstractButton>(dialog, "IDC_PREFIX_SUBDIR")->click();
    Control<QLineEdit>(dialog, "IDC_MARK_DELIM")->setText(QStringLiteral("_"));
    Control<QAbstractButton>(dialog, "IDC_REPLACE_MARK")->click();
    Control<QLineEdit>(dialog, "IDC_REPLACE_TEXT")->setText(QStringLiteral("-"));
    dialog.findChild<COrderDlg*>()->order().SetDelimiterText(3, "+");
    Control<QLineEdit>(dialog, "IDC_EXTENSIONS")->setText(QString::fromLocal8Bit(extensions));
}

} // namespace bench
