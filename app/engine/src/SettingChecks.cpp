/*
 * Checks setting texts and returns the first problem found, or None; the mark delimiter check ends
 * in the replacement text's length check.
 */
#include "engine/SettingChecks.h"

#include "engine/NameChars.h"
#include "engine/ConvertSettings.h"

SettingProblem StdDelimsProblem(std::string_view text)
{
    if (HasForbiddenChar(text))
        return SettingProblem::ForbiddenChar;
    // Reached only without forbidden characters, so ForbiddenChar wins when both apply.
    if (StartsFullWidth(text))
        return SettingProblem::FullWidthFirst;
    return SettingProblem::None;
}

SettingProblem MarkDelimProblem(std::string_view text)
{
    if (HasForbiddenChar(text))
        return SettingProblem::ForbiddenChar;
    return ReplaceTextProblem(text);
}

SettingProblem ReplaceTextProblem(std::string_view text)
{
    // The limit counts bytes, not characters; exactly kMaxMarkBytes still passes.
    return text.size() > kMaxMarkBytes ? SettingProblem::TooLong : SettingProblem::None;
}
